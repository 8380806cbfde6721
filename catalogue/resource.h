// Resource identifiers of kestrava.exe (shared by the .rc script and the code).
#pragma once

#define IDI_AIRLINER 1  // the first icon group is the file's icon
#define IDR_FLIGHT_DECK 100
#define IDR_SOUND_MINIMUMS 201
#define IDR_SOUND_SINK_RATE 202
#define IDR_SOUND_ONE_HUNDRED 203
