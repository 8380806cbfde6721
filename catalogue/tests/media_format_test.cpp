// The committed media have the formats the program and its installers rely on. The sounds come
// from a speech synthesiser and are not byte-reproducible, so their format is checked here.
#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "object_streams.h"
#include "sound_package.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that does not open records a failure but does not end the test: the caller goes on with
// an empty vector, so callers check the size before using unchecked positions.
Bytes read_file(const std::string& name) {
  std::ifstream in(std::string(MEDIA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// at() throws when a position is past the end, which fails the test instead of reading stray
// memory. The low byte comes first: 11 2B in hex reads as 0x2B11, or 11025.
std::uint32_t le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint32_t be16(const Bytes& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
// Unlike the number readers this does not check its range, so the four bytes must be known to
// exist.
std::string tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// data_size counts the samples alone, without the .wav header. path is expected twice in the
// stored object, as its file path and as its temporary path.
struct Sound {
  const char* wav;
  const char* label;
  const char* path;
  std::uint32_t data_size;
};

const Sound Sounds[] = {
    {"minimums.wav", "MUOR_md-Minimums.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\MUOR_M~1.WAV", 8184},
    {"sink_rate_pull_up.wav", "gpws_snkrtpu.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\GPWS_S~2.WAV", 29600},
    {"one_hundred.wav", "gpws_100.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\gpws_100.wav", 8778},
};

TEST(CatalogueMedia, SoundsAreEightBitMonoPcmOfExactLength) {
  for (const Sound& s : Sounds) {
    SCOPED_TRACE(s.wav);
    const Bytes w = read_file(s.wav);
    // The header is 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk head, 44 in
    // all. minimums.wav must therefore be 8184 + 44 = 8228 bytes, with no further chunk. The fixed
    // offsets below rely on this check.
    ASSERT_EQ(w.size(), 44 + s.data_size);
    EXPECT_EQ(tag(w, 0), "RIFF");
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(tag(w, 8), "WAVE");
    EXPECT_EQ(tag(w, 12), "fmt ");
    EXPECT_EQ(le32(w, 16), 16u);
    EXPECT_EQ(le16(w, 20), 1u) << "PCM";
    EXPECT_EQ(le16(w, 22), 1u) << "mono";
    EXPECT_EQ(le32(w, 24), 11025u);
    // Bytes per second equal samples per second because each sample frame is one byte.
    EXPECT_EQ(le32(w, 28), 11025u);
    EXPECT_EQ(le16(w, 32), 1u);
    EXPECT_EQ(le16(w, 34), 8u);
    EXPECT_EQ(tag(w, 36), "data");
    EXPECT_EQ(le32(w, 40), s.data_size);
    // Something is said: the samples stray well away from the silent centre.
    int loud = 0;
    // Eight-bit samples are unsigned with silence at 128, so only those more than 32 away from it
    // are counted.
    for (std::size_t i = 44; i < w.size(); ++i) loud += (w[i] < 96 || w[i] > 160);
    EXPECT_GT(loud, 200);
  }
}

// Each sound box's object, read back by libgsf's reader, not by the program's own.
class StoredObject {
 public:
  // The bytes are copied into file_ because the memory input reads them in place, and FALSE leaves
  // their ownership here. Callers may therefore pass a temporary.
  explicit StoredObject(const Bytes& file) : file_(file) {
    // The local static runs gsf_init once, however many objects are made, and before the first
    // libgsf call.
    static const bool initialised = (gsf_init(), true);
    (void)initialised;
    source_ = gsf_input_memory_new(file_.data(), static_cast<gsf_off_t>(file_.size()), FALSE);
    GError* error = nullptr;
    // A file that is not a compound file leaves root_ null. Callers must check opened() before
    // names(), class_id() or stream(), which use root_ unchecked.
    root_ = gsf_infile_msole_new(source_, &error);
    if (error) g_error_free(error);
  }
  // Both references are dropped in the body, before the members are destroyed, so file_ outlives
  // the input that reads from it.
  ~StoredObject() {
    if (root_) g_object_unref(root_);
    g_object_unref(source_);
  }
  // A copy would release the same two references a second time.
  StoredObject(const StoredObject&) = delete;
  StoredObject& operator=(const StoredObject&) = delete;

  bool opened() const { return root_ != nullptr; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < gsf_infile_num_children(GSF_INFILE(root_)); ++i) {
      out.emplace_back(gsf_infile_name_by_index(GSF_INFILE(root_), i));
    }
    return out;
  }
  std::array<std::uint8_t, 16> class_id() const {
    std::array<std::uint8_t, 16> id{};
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root_), id.data());
    return id;
  }
  // A missing stream, an empty one and a failed read all come back as empty bytes. The child is a
  // reference of its own and is released after the read.
  Bytes stream(const char* name) const {
    GsfInput* child = gsf_infile_child_by_name(GSF_INFILE(root_), name);
    if (!child) return {};
    Bytes out(static_cast<std::size_t>(gsf_input_size(child)));
    if (!out.empty() && !gsf_input_read(child, out.size(), out.data())) out.clear();
    g_object_unref(child);
    return out;
  }

 private:
  Bytes file_;
  GsfInput* source_ = nullptr;
  GsfInfile* root_ = nullptr;
};

struct ObjectFile {
  const Sound& sound;
  const char* file;
  std::size_t size;
  // Counts what follows the four-byte size field. For one_hundred.ole that is 2 + 13 + 47 + 2 + 2
  // + 4 + 47 + 4 + 8822 + 2 = 8945, where 8822 is the whole .wav file, 8778 samples and 44 bytes
  // of header.
  std::uint32_t native_size;
  std::uint32_t width_himetric;
};

const ObjectFile Objects[] = {
    {Sounds[0], "minimums.ole", 15360, 8359, 3969},
    {Sounds[1], "sink_rate_pull_up.ole", 36864, 29771, 3043},
    {Sounds[2], "one_hundred.ole", 15872, 8945, 2434},
};

TEST(CatalogueMedia, StoredObjectsAreVersionThreeCompoundFiles) {
  const Bytes signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (const ObjectFile& o : Objects) {
    SCOPED_TRACE(o.file);
    const Bytes f = read_file(o.file);
    EXPECT_EQ(f.size(), o.size);
    ASSERT_GE(f.size(), 512u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 8), signature);
    EXPECT_EQ(le16(f, 26), 3u) << "major version";
    EXPECT_EQ(le16(f, 28), 0xFFFEu) << "byte order";
    // Sector sizes are stored as powers of two: 9 gives 512 and the 6 below gives 64.
    EXPECT_EQ(le16(f, 30), 9u) << "512-byte sectors";
    EXPECT_EQ(le16(f, 32), 6u) << "64-byte mini sectors";
    EXPECT_EQ(le32(f, 56), 4096u) << "mini stream cut-off";
    const StoredObject object(f);
    ASSERT_TRUE(object.opened());
    EXPECT_EQ(object.class_id(), catalogue::PackageClassId);
    std::vector<std::string> names = object.names();
    // Sorting makes the comparison independent of the order in which libgsf lists the streams.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"\1CompObj", "\1Ole", "\1Ole10Native", "\2OlePres000"}));
  }
}

TEST(CatalogueMedia, StoredObjectsHoldTheirSoundWhole) {
  for (const ObjectFile& o : Objects) {
    SCOPED_TRACE(o.file);
    const StoredObject object(read_file(o.file));
    ASSERT_TRUE(object.opened());
    const Bytes header = object.stream(catalogue::OleStreamName);
    EXPECT_EQ(header.size(), 20u);
    EXPECT_EQ(catalogue::check_ole_header(header), "");
    // The stream must equal the writer's output byte for byte, so a change to write_comp_obj also
    // fails here until the stored objects match it.
    EXPECT_EQ(object.stream(catalogue::CompObjStreamName), catalogue::write_comp_obj({"Pakket", "Package", "Package"}));
    const Bytes native = object.stream(catalogue::NativeStreamName);
    const auto r = catalogue::read_sound_package(native);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(le32(native, 0), o.native_size) << "bytes after the size field";
    EXPECT_EQ(r.package.label, o.sound.label);
    EXPECT_EQ(r.package.file_path, o.sound.path);
    EXPECT_EQ(r.package.temp_path, o.sound.path);
    // The package holds the complete .wav file, header included, not just its samples.
    EXPECT_EQ(Bytes(r.package.data.begin(), r.package.data.end()), read_file(o.sound.wav));
  }
}

// The picture: a metafile of the content aspect at the stated extents whose records are well
// formed (each inside the file, the header's totals right, an end record last) and whose label
// is set in Tahoma.
TEST(CatalogueMedia, StoredPicturesAreWellFormedMetafiles) {
  for (const ObjectFile& o : Objects) {
    SCOPED_TRACE(o.file);
    const StoredObject object(read_file(o.file));
    ASSERT_TRUE(object.opened());
    const Bytes stream = object.stream(catalogue::PresentationStreamName);
    const auto r = catalogue::read_presentation(stream);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.presentation.width_himetric, o.width_himetric);
    EXPECT_EQ(r.presentation.height_himetric, 1349u);
    const Bytes m(r.presentation.metafile.begin(), r.presentation.metafile.end());
    ASSERT_GE(m.size(), 18u);
    EXPECT_EQ(le16(m, 0), 1u) << "memory metafile";
    EXPECT_EQ(le16(m, 2), 9u);
    EXPECT_EQ(le16(m, 4), 0x0300u);
    // Metafile sizes count 16-bit words, hence the doubling here and in the record walk.
    EXPECT_EQ(2 * std::size_t{le32(m, 6)}, m.size()) << "size in words";
    // The walk starts after the 18-byte header, the 9 words checked above.
    std::size_t at = 18, largest = 0, fonts = 0;
    // The end record's function is 0, so this start value makes a metafile with no records fail
    // the check after the loop.
    std::uint32_t last = 0xFFFF;
    std::string text;
    // A record needs at least six bytes, four of size and two of function. Fewer left over end the
    // loop, and the comparison of at with the size then reports them.
    while (at + 6 <= m.size()) {
      const std::size_t words = le32(m, at);
      // Three words are the record's own size and function. A smaller count would be malformed,
      // and zero would keep the loop at the same place for ever.
      ASSERT_GE(words, 3u);
      ASSERT_LE(at + 2 * words, m.size()) << "record at " << at << " runs past the end";
      last = le16(m, at + 4);
      if (last == 0x02FB) {  // a font: its face follows the 18 bytes of its figures
        ++fonts;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at + 6 + 18])), "Tahoma");
        // The height is a signed word, so 0xFFF5 must be narrowed before it compares as -11. Eight
        // points are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
        EXPECT_EQ(static_cast<std::int16_t>(le16(m, at + 6)), -11) << "8 points at 96 dots per inch";
      }
      // The character count is at byte 6 of the record and the characters start at byte 8. Taking
      // only that count leaves out whatever follows them, and a later text record would replace an
      // earlier one.
      if (last == 0x0521) text.assign(m.begin() + at + 8, m.begin() + at + 8 + le16(m, at + 6));
      largest = std::max(largest, words);
      at += 2 * words;
    }
    EXPECT_EQ(at, m.size());
    EXPECT_EQ(last, 0u) << "an end record last";
    EXPECT_EQ(le32(m, 12), largest) << "largest record";
    EXPECT_EQ(fonts, 1u);
    EXPECT_EQ(text, o.sound.label);
  }
}

TEST(CatalogueMedia, PhotographIsBaselineJfif) {
  const Bytes j = read_file("flightdeck.jpg");
  ASSERT_GT(j.size(), 20u);
  EXPECT_EQ(be16(j, 0), 0xFFD8u);
  EXPECT_EQ(be16(j, 2), 0xFFE0u);
  // The explicit length 5 keeps the NUL, which a plain C string would lose.
  EXPECT_EQ(std::string(j.begin() + 6, j.begin() + 11), std::string("JFIF\0", 5));
  EXPECT_EQ(j[11], 1) << "version 1.01";
  EXPECT_EQ(j[12], 1);
  EXPECT_EQ(j[13], 1) << "density in dots per inch";
  EXPECT_EQ(be16(j, 14), 96u);
  EXPECT_EQ(be16(j, 16), 96u);
  // Walk the markers to the frame header; it must be baseline (SOF0), never progressive.
  std::size_t at = 2;
  bool found = false;
  while (at + 4 <= j.size() && j[at] == 0xFF) {
    const int marker = j[at + 1];
    ASSERT_NE(marker, 0xC2) << "progressive";
    if (marker == 0xC0) {
      EXPECT_EQ(j.at(at + 4), 8) << "8-bit samples";
      EXPECT_EQ(be16(j, at + 5), 768u);
      EXPECT_EQ(be16(j, at + 7), 1024u);
      EXPECT_EQ(j.at(at + 9), 3) << "components";
      found = true;
      break;
    }
    // A segment's length includes its own two bytes but not the two of the marker. A segment at 2
    // with length 16 is thus followed by one at 20.
    at += 2 + be16(j, at + 2);
  }
  EXPECT_TRUE(found) << "no baseline frame header";
  EXPECT_EQ(be16(j, j.size() - 2), 0xFFD9u);
}

TEST(CatalogueMedia, IconHasTwoSixteenColourImages) {
  const Bytes i = read_file("kestrava.ico");
  // Six bytes of directory head and two entries of 16 make 38, enough for the unchecked reads of
  // i[e] below.
  ASSERT_GE(i.size(), 6u + 2 * 16);
  EXPECT_EQ(le16(i, 0), 0u);
  EXPECT_EQ(le16(i, 2), 1u) << "icon";
  ASSERT_EQ(le16(i, 4), 2u);
  const int sizes[] = {32, 16};
  for (int n = 0; n < 2; ++n) {
    const std::size_t e = 6 + 16 * n;
    SCOPED_TRACE(sizes[n]);
    EXPECT_EQ(i[e], sizes[n]);
    EXPECT_EQ(i[e + 1], sizes[n]);
    EXPECT_EQ(i[e + 2], 16) << "colours";
    const std::uint32_t bytes = le32(i, e + 8), offset = le32(i, e + 12);
    ASSERT_LE(offset + bytes, i.size());
    const std::uint32_t w = sizes[n];
    EXPECT_EQ(le32(i, offset), 40u);
    EXPECT_EQ(le32(i, offset + 4), w);
    // The height in the header covers the colour rows and the mask rows together, so it is twice
    // the visible height.
    EXPECT_EQ(le32(i, offset + 8), 2 * w) << "image and mask";
    EXPECT_EQ(le16(i, offset + 14), 4u) << "bits per pixel";
    // Rows are padded to four bytes. At width 32 a colour row takes 16 and a mask row 4, so the
    // image is 40 + 64 + 32 * 20 = 744 bytes; at width 16 they take 8 and 4, giving 40 + 64 + 16 *
    // 12 = 296.
    const std::uint32_t xor_row = (w / 2 + 3) & ~3u, and_row = ((w + 31) / 32) * 4;
    EXPECT_EQ(bytes, 40 + 16 * 4 + w * (xor_row + and_row));
  }
}

}  // namespace
