/*
 * Builds the comparison page as one string: a head with its placeholders filled in, a section for
 * each differing frame, a table of trace rows if any differ, and a closing script. The comparison
 * supplies only names, kinds and rows, so the pictures are read again here from both folders,
 * which must still hold them. Pictures are embedded as base64 data, and text from outside passes
 * through escaped() before it joins the markup.
 */
#include "draw/diff_page.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "draw/base64.h"
#include "draw/png_reader.h"
#include "draw/png_writer.h"

namespace panelsim {
namespace fs = std::filesystem;

namespace {

// The @TITLE@ and @SUMMARY@ marks are filled in by diff_page; the title occurs twice, so
// replacement has to cover every occurrence.
constexpr char PageHead[] = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>@TITLE@</title>
<style>
body { font: 14px/1.4 sans-serif; margin: 1em 2em; background: #f4f4f4; color: #222; }
h1 { font-size: 1.3em; } h2 { font-size: 1.05em; margin: 1.6em 0 .4em; font-family: monospace; }
.zoom { position: sticky; top: 0; background: #f4f4f4; padding: .5em 0; z-index: 1; }
.frame { display: flex; gap: 1.5em; align-items: flex-start; overflow-x: auto; }
figure { margin: 0; } figcaption { font-size: .9em; color: #555; }
figure img { image-rendering: pixelated; background: repeating-conic-gradient(#ccc 0 25%, #fff 0 50%) 0 0 / 16px 16px;
             border: 1px solid #999; display: block; }
table { border-collapse: collapse; font: 12px monospace; } td, th { border: 1px solid #bbb; padding: 2px 6px; text-align: left; vertical-align: top; }
td mark { background: #ff9de6; } .none { color: #999; }
</style></head><body>
<h1>@TITLE@</h1>
<p>@SUMMARY@</p>
<div class="zoom"><label>Zoom <input id="zoom" type="range" min="1" max="16" value="2"> <span id="factor">2</span>x</label>
(changed pixels are magenta in the difference; the rest of it is the expected frame, faded)</div>
)";

// Zoom sets each picture's width from its natural width, so heights follow in proportion. It is
// applied once more on load, because natural widths are known only when the pictures have been
// decoded.
constexpr char PageTail[] = R"(<script>
const zoom = document.getElementById('zoom'), factor = document.getElementById('factor');
function apply() {
  factor.textContent = zoom.value;
  for (const img of document.querySelectorAll('figure img')) img.style.width = img.naturalWidth * zoom.value + 'px';
}
zoom.addEventListener('input', apply);
window.addEventListener('load', apply);
</script></body></html>
)";

// Works in a single pass over the input, so the ampersands it writes are not escaped again. Quotes
// are covered because figure() also puts the result inside a double-quoted attribute.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string replaced(std::string text, const std::string& key, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the key is not expanded
  // again and the loop ends.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string png_uri(const std::string& bytes) { return "data:image/png;base64," + base64(bytes); }

std::string figure(const std::string& caption, const std::string& uri) {
  return "<figure><img alt=\"" + escaped(caption) + "\" src=\"" + uri + "\"><figcaption>" + escaped(caption) +
         "</figcaption></figure>";
}

// A frame present on one side only is shown alone, and the other side's file is not opened, since
// it does not exist. An unreadable picture throws and so abandons the whole page.
std::string frame_section(const FrameDifference& d, const fs::path& expected, const fs::path& now) {
  const fs::path want = expected / "frames" / d.name, got = now / "frames" / d.name;
  std::string out = "<h2>frames/" + escaped(d.name) + "</h2>\n<div class=\"frame\">";
  switch (d.kind) {
    case FrameDifference::Kind::NotDrawn:
      out += figure("expected (not drawn now)", png_uri(file_bytes(want)));
      break;
    case FrameDifference::Kind::NotExpected:
      out += figure("now (not expected)", png_uri(file_bytes(got)));
      break;
    case FrameDifference::Kind::Pixels:
    case FrameDifference::Kind::Size: {
      // Only the difference is encoded here; the other two figures carry the bytes of their files
      // unchanged. Size differences take the same path, because difference_picture accepts
      // pictures of unequal size.
      const std::vector<std::uint8_t> diff =
          encode_png(difference_picture(read_png(want.string()), read_png(got.string())));
      out += figure("expected", png_uri(file_bytes(want)));
      out += figure("now", png_uri(file_bytes(got)));
      out += figure("difference", png_uri(std::string(diff.begin(), diff.end())));
      break;
    }
  }
  return out + "</div>\n";
}

// A trace row's fields, the ones that differ from the other row's marked.
std::string marked_row(const std::string& row, const std::string& other) {
  // Without this check a missing row would look like a row with one empty field.
  if (row.empty()) return "<span class=\"none\">(no row)</span>";
  // Starts with one empty field and adds another at each comma, so "a,,b" gives three fields, the
  // middle one empty. Every comma separates, even one inside quotes.
  auto fields = [](const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
      if (c == ',') {
        out.emplace_back();
      } else {
        out.back().push_back(c);
      }
    }
    return out;
  };
  const std::vector<std::string> mine = fields(row), theirs = fields(other);
  std::string out;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (i > 0) out += ',';
    // Fields are compared by position: "1,20,3" against "1,25,3" marks only the 20. Fields beyond
    // the other row's end are marked too; fields this row lacks show up when the two rows are
    // passed the other way round.
    const bool differs = i >= theirs.size() || mine[i] != theirs[i];
    out += differs ? "<mark>" + escaped(mine[i]) + "</mark>" : escaped(mine[i]);
  }
  return out;
}

std::string trace_section(const ReplayComparison& c) {
  std::string out = "<h2>trace.csv</h2>\n<p>" + std::to_string(c.differing_rows) + " rows differ (" +
                    std::to_string(c.expected_rows) + " expected, " + std::to_string(c.now_rows) +
                    " now); the first:</p>\n<table><tr><th>line</th><th>expected</th><th>now</th></tr>\n";
  // The count above covers all differing rows, while this table holds only those the comparison
  // kept.
  for (const TraceRowDifference& row : c.trace) {
    // Called once each way, so each cell marks its own side's fields.
    out += "<tr><td>" + std::to_string(row.line) + "</td><td>" + marked_row(row.expected, row.now) + "</td><td>" +
           marked_row(row.now, row.expected) + "</td></tr>\n";
  }
  return out + "</table>\n";
}

}  // namespace

std::string diff_page(const ReplayComparison& c, const fs::path& expected, const fs::path& now,
                      const std::string& title) {
  std::string summary = std::to_string(c.frames.size()) + " frame" + (c.frames.size() == 1 ? "" : "s") + " and " +
                        std::to_string(c.differing_rows) + " trace row" + (c.differing_rows == 1 ? "" : "s") +
                        " differ from " + expected.string() + ".";
  std::string page = replaced(replaced(PageHead, "@TITLE@", escaped(title)), "@SUMMARY@", escaped(summary));
  for (const FrameDifference& d : c.frames) page += frame_section(d, expected, now);
  if (c.differing_rows > 0) page += trace_section(c);
  return page + PageTail;
}

}  // namespace panelsim
