/*
 * Runs one add or remove command on a panel.cfg and reports it as output text and an exit status.
 * Both commands open the target as a HeldFile, decode its bytes, let add_popup or remove_popup
 * work out the new text in memory, and write back through the same HeldFile in the file's own
 * encoding. The panel is replaced only when the edit has something to change. A std::runtime_error
 * thrown on the way ends in run_panel_popup, which prints its message and returns Refused.
 */
#include "panel_popup.h"

#include "held_file.h"
#include "text_encoding.h"

namespace pack_setup {
namespace {

constexpr const char* UsageText =
    "usage: panel_popup add PANEL.CFG [--backup FILE]\n"
    "       panel_popup remove PANEL.CFG [--backup FILE]\n"
    "  add:    adds the Airliner gauges pop-up window to an aircraft's panel.cfg, keeping the file\n"
    "          as it was in FILE (default PANEL.CFG.bak, or .bak2, .bak3, ... when that exists)\n"
    "  remove: takes out the lines add put in; with FILE, a panel.cfg still as add left it gets\n"
    "          FILE's bytes back\n";

struct Request {
  std::string command, path, backup;
};

bool parse(const std::vector<std::string>& args, Request& request) {
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--backup")) return false;
  request = Request{args[0], args[1], args.size() == 4 ? args[3] : ""};
  return request.command == "add" || request.command == "remove";
}

std::string free_backup_name(const std::string& path) {
  std::string name = path + ".bak";
  for (int n = 2; file_exists(name); ++n) name = path + ".bak" + std::to_string(n);
  return name;
}

DecodedText decoded(const std::string& path, const std::string& bytes) {
  auto text = decode_text(bytes);
  if (!text) throw FileRefused(path + ": begins as UTF-16 text but is not, so it is left as it was");
  return std::move(*text);
}

int add(const Request& r, const PopupWindow& popup, std::string& out) {
  HeldFile file(r.path);
  const DecodedText text = decoded(r.path, file.bytes());
  const PanelEdit edit = add_popup(text.text, r.path, popup);
  if (edit.outcome != EditOutcome::Added) {
    out += describe(edit, r.path, popup) + "\n";
    return Unchanged;
  }
  // The copy is written before the panel is replaced, so the old bytes are kept by the time the
  // new ones go in. It takes file.bytes(), not the decoded text, so the encoding mark and line
  // ends are kept too. Only the default name is searched for a free one; a FILE the caller names
  // is used as given.
  const std::string backup = r.backup.empty() ? free_backup_name(r.path) : r.backup;
  write_whole_file(backup, file.bytes());
  file.replace(encode_text(text.encoding, edit.text));
  out += describe(edit, r.path, popup) + "; the file as it was is kept in " + backup + "\n";
  return Changed;
}

int remove(const Request& r, const PopupWindow& popup, std::string& out) {
  HeldFile file(r.path);
  // Untouched since the add: the kept copy's bytes, so nothing differs, not even a line end.
  if (!r.backup.empty()) {
    if (const auto before = read_whole_file(r.backup)) {
      if (const auto text = decode_text(*before)) {
        try {
          // Repeats the add on the kept copy, in memory, and compares the result with the panel as
          // it stands. Equal bytes mean nothing has changed since, so the copy can go back whole.
          // That also restores what remove_popup does not, such as a last line that had no line
          // end.
          const PanelEdit added = add_popup(text->text, r.backup, popup);
          if (added.outcome == EditOutcome::Added && encode_text(text->encoding, added.text) == file.bytes()) {
            file.replace(*before);
            out += describe(PanelEdit{EditOutcome::Removed, "", added.window, 0}, r.path, popup) +
                   ": the file is again exactly as it was\n";
            return Changed;
          }
        } catch (const PanelEditError&) {
          // A kept copy the edit cannot read: take the lines out one by one instead.
        }
      }
    }
  }
  const DecodedText text = decoded(r.path, file.bytes());
  const PanelEdit edit = remove_popup(text.text, r.path, popup);
  out += describe(edit, r.path, popup) + "\n";
  if (edit.outcome == EditOutcome::NotThere) return Unchanged;
  if (edit.outcome == EditOutcome::LeftChanged) return LeftAlone;
  file.replace(encode_text(text.encoding, edit.text));
  return Changed;
}

}  // namespace

int run_panel_popup(const std::vector<std::string>& args, const PopupWindow& popup, std::string& out) {
  Request request;
  if (!parse(args, request)) {
    out += UsageText;
    return Usage;
  }
  try {
    return request.command == "add" ? add(request, popup, out) : remove(request, popup, out);
  } catch (const std::runtime_error& e) {
    out += std::string(e.what()) + "\n";
    return Refused;
  }
}

}  // namespace pack_setup
