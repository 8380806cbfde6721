/*
 * Builds an OLE compound file in memory with libgsf and returns its bytes. The root takes the
 * class id, then each stream is written and closed in the order given, and closing the root
 * completes the file. Any failing step throws, and the Ref holders release the library's objects
 * on every path.
 */
#include "compound_file.h"

#include <gsf/gsf.h>

#include <memory>
#include <stdexcept>

namespace catalogue_art {
namespace {

constexpr int SectorSize = 512, MiniSectorSize = 64;

struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

void write_stream(GsfOutfile* root, const NamedStream& s) {
  Ref<GsfOutput> child(gsf_outfile_new_child(root, s.name.c_str(), FALSE));
  if (!child || !gsf_output_write(child.get(), s.bytes.size(), s.bytes.data()) || !gsf_output_close(child.get())) {
    // The message leaves out the name's first character, so a name must not be empty.
    throw std::runtime_error("cannot write the compound file stream " + s.name.substr(1));
  }
}

}  // namespace

std::vector<std::uint8_t> compound_file(const std::array<std::uint8_t, 16>& root_class_id,
                                        const std::vector<NamedStream>& streams) {
  // A static local, so the library is initialised once, on the first call.
  static const bool initialised = (gsf_init(), true);
  (void)initialised;
  Ref<GsfOutput> memory(gsf_output_memory_new());
  {
    Ref<GsfOutfile> root(gsf_outfile_msole_new_full(memory.get(), SectorSize, MiniSectorSize));
    if (!root || !gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), root_class_id.data())) {
      throw std::runtime_error("cannot start a compound file");
    }
    for (const NamedStream& s : streams) write_stream(root.get(), s);
    if (!gsf_output_close(GSF_OUTPUT(root.get()))) throw std::runtime_error("cannot finish the compound file");
  }
  // The bytes belong to the memory output, so they are copied into the result before it is
  // released.
  const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return {bytes, bytes + gsf_output_size(memory.get())};
}

}  // namespace catalogue_art
