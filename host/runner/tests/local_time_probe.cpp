// Prints what a Windows program learns of local time, in minutes, on one line:
//   bias B standard S daylight D dst-month M zone-id I local-minus-utc L
// B, S and D as GetTimeZoneInformation gives them (UTC = local + bias), M the month daylight
// time starts (0 for a zone without it), I its return value, L GetLocalTime less GetSystemTime.
#include <windows.h>

#include <cstdio>

namespace {

long long minutes_of(const SYSTEMTIME& time) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&time, &file)) return 0;
  const ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  return static_cast<long long>(ticks / 600000000ULL);  // 100 ns ticks
}

// The two clocks read together, again if a minute turned between them.
long long local_minus_utc() {
  for (;;) {
    SYSTEMTIME utc{}, local{}, utc_after{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    GetSystemTime(&utc_after);
    if (minutes_of(utc) == minutes_of(utc_after)) return minutes_of(local) - minutes_of(utc);
  }
}

}  // namespace

int main() {
  TIME_ZONE_INFORMATION zone{};
  const DWORD id = GetTimeZoneInformation(&zone);
  if (id == TIME_ZONE_ID_INVALID) {
    std::fprintf(stderr, "local_time_probe: GetTimeZoneInformation failed (%lu)\n", GetLastError());
    return 1;
  }
  std::printf("bias %ld standard %ld daylight %ld dst-month %u zone-id %lu local-minus-utc %lld\n", zone.Bias,
              zone.StandardBias, zone.DaylightBias, zone.DaylightDate.wMonth, id, local_minus_utc());
  return 0;
}
