#include "shared_ui/dialogs.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <algorithm>

#include "helpers/spawn.h"
#include "shared_ui/list_message_dialog.h"

namespace shared_ui {

namespace {

// What the toolkit's message box shows within a 1024x768 screen: it grows with its text, one
// line of the box for each line of the text, and as wide as its longest line.
constexpr std::size_t PLAIN_BOX_LINES = 20;
constexpr std::size_t PLAIN_BOX_LINE_LENGTH = 160;
// A first paragraph this short stays in view above the list.
constexpr std::size_t LEAD_LINES = 3;
constexpr std::size_t LEAD_LENGTH = 400;

}  // namespace

namespace {

bool short_paragraph(const wxString& text) {
    return text.length() <= LEAD_LENGTH && static_cast<std::size_t>(text.Freq('\n')) < LEAD_LINES;
}

// A line of a list of reasons: "<what>: <why>".
bool list_item(const wxString& line) { return line.Contains(": "); }

// Moves the lead out of the start of `layout.list`: a short first paragraph or, in a text that
// runs its list on from its first line, that line when it introduces the list (ends with ':').
void take_lead(MessageLayout& layout) {
    wxString& list = layout.list;
    const size_t paragraph_end = list.find("\n\n");
    if (paragraph_end != wxString::npos && short_paragraph(list.substr(0, paragraph_end))) {
        layout.lead = list.substr(0, paragraph_end);
        list.erase(0, paragraph_end + 2);
        return;
    }
    const size_t line_end = list.find('\n');
    if (line_end == wxString::npos) return;
    const wxString first = list.substr(0, line_end);
    if (!first.EndsWith(":") || !short_paragraph(first)) return;
    layout.lead = first;
    list.erase(0, line_end + 1);
}

// Moves the closing out of the end of `layout.list`: a short last paragraph or, after a list
// of reasons that a lead introduced, a short last line that is no reason but a sentence of its
// own (what the command left unchanged).
void take_closing(MessageLayout& layout) {
    wxString& list = layout.list;
    const size_t paragraph_at = list.rfind("\n\n");
    if (paragraph_at != wxString::npos && short_paragraph(list.substr(paragraph_at + 2))) {
        layout.closing = list.substr(paragraph_at + 2);
        list.erase(paragraph_at);
        return;
    }
    const size_t line_at = list.rfind('\n');
    if (layout.lead.empty() || line_at == wxString::npos) return;
    const wxString last = list.substr(line_at + 1);
    if (!list_item(list.substr(0, list.find('\n'))) || list_item(last) || !short_paragraph(last))
        return;
    layout.closing = last;
    list.erase(line_at);
}

}  // namespace

MessageLayout message_layout(const wxString& message) {
    const wxArrayString lines = wxSplit(message, '\n', '\0');
    const bool fits = lines.size() <= PLAIN_BOX_LINES &&
                      std::all_of(lines.begin(), lines.end(), [](const wxString& line) {
                          return line.length() <= PLAIN_BOX_LINE_LENGTH;
                      });
    if (fits) return {};
    MessageLayout layout;
    layout.split = true;
    layout.list = message;
    take_lead(layout);
    take_closing(layout);
    return layout;
}

int Dialogs::message_box(const wxString& message, const wxString& caption, long style,
                         wxWindow* parent) {
    const MessageLayout layout = message_layout(message);
    if (!layout.split) return wxMessageBox(message, caption, style, parent);
    return list_box(layout.lead, layout.list, layout.closing, caption, style, parent);
}

int Dialogs::list_box(const wxString& lead, const wxString& list, const wxString& closing,
                      const wxString& caption, long style, wxWindow* parent) {
    ListMessageDialog dialog(parent, lead, list, closing, caption, style);
    return dialog.answer_of(dialog.ShowModal());
}

wxString list_box_text(const wxString& lead, const wxString& list, const wxString& closing) {
    wxString text;
    for (const wxString* part : {&lead, &list, &closing})
        if (!part->empty()) text += (text.empty() ? "" : "\n\n") + *part;
    return text;
}

int Dialogs::show_modal(wxDialog& dialog) { return dialog.ShowModal(); }

bool Dialogs::get_text(const wxString& message, const wxString& caption,
                       const wxString& default_value, wxWindow* parent, wxString& result) {
    wxTextEntryDialog dlg(parent, message, caption, default_value);
    if (dlg.ShowModal() != wxID_OK) return false;
    result = dlg.GetValue();
    return true;
}

wxString Dialogs::file_selector(const wxString& message, const wxString& default_dir,
                                const wxString& default_file, const wxString& wildcard, long flags,
                                wxWindow* parent) {
    return wxFileSelector(message, default_dir, default_file, wxEmptyString, wildcard, flags,
                          parent);
}

wxString Dialogs::dir_selector(const wxString& message, const wxString& default_dir,
                               wxWindow* parent) {
    return wxDirSelector(message, default_dir, wxDD_DEFAULT_STYLE, wxDefaultPosition, parent);
}

bool Dialogs::launch_default(const wxString& file_or_url) {
    if (file_or_url.StartsWith("http://") || file_or_url.StartsWith("https://") ||
        file_or_url.StartsWith("mailto:")) {
        return wxLaunchDefaultBrowser(file_or_url);
    }
    return wxLaunchDefaultApplication(file_or_url);
}

bool Dialogs::launch_detached(const std::vector<std::string>& argv) {
    // Not wxExecute: it answers with the child's id before exec is tried, so a program that
    // cannot run would count as started.
    helpers::spawn::spawn_detached(argv);
    return true;
}

namespace {
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> instance = std::make_unique<Dialogs>();
    return instance;
}
}  // namespace

Dialogs& dialogs() { return *current(); }

void set_dialogs(std::unique_ptr<Dialogs> replacement) {
    current() = replacement ? std::move(replacement) : std::make_unique<Dialogs>();
}

}  // namespace shared_ui
