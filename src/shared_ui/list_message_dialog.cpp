#include "shared_ui/list_message_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>

#include "shared_ui/dialogs.h"

namespace shared_ui {

namespace {

constexpr int BORDER = 12;
constexpr int GAP = 8;
constexpr int LEAST_LIST_LINES = 3;
// Room the toolkit's frame and a desktop panel take around the box on a small screen.
constexpr int FRAME_ROOM_X = 40;
constexpr int FRAME_ROOM_Y = 80;
// What a multi-line text control keeps for its scroll bar and inner margins.
constexpr int LIST_MARGIN = 32;

// How many lines `text` takes in a list `width` pixels wide, long lines wrapped.
int shown_lines(const wxWindow& window, const wxString& text, int width) {
    int lines = 0;
    wxStringTokenizer split(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (split.HasMoreTokens()) {
        const int extent = window.GetTextExtent(split.GetNextToken()).x;
        lines += std::max(1, (extent + width - 1) / std::max(1, width));
    }
    return std::max(lines, 1);
}

// The icon the toolkit's own message box shows for `style`: the flag's (error before warning
// before question before information), none for wxICON_NONE, and without a flag a question
// for a Yes/No box and information for any other. The toolkit's icon lookup takes one flag.
long icon_of(long style) {
    if (style & wxICON_NONE) return wxICON_NONE;
    for (const long flag : {wxICON_ERROR, wxICON_WARNING, wxICON_QUESTION, wxICON_INFORMATION})
        if (style & flag) return flag;
    return (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
}

// Tells an assistive tool (a screen reader) what the toolkit's box would: an alert, read out
// with its text when it opens. A dialog window of the toolkit is otherwise a plain frame.
void present_as_alert([[maybe_unused]] wxWindow& window, [[maybe_unused]] const wxString& text) {
#ifdef __WXGTK__
    AtkObject* accessible = gtk_widget_get_accessible(window.GetHandle());
    if (accessible == nullptr) return;
    atk_object_set_role(accessible, ATK_ROLE_ALERT);
    atk_object_set_description(accessible, text.utf8_str());
#endif
}

}  // namespace

ListMessageDialog::ListMessageDialog(wxWindow* parent, const wxString& lead, const wxString& list,
                                     const wxString& closing, const wxString& caption, long style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               NAME),
      style_(style) {
    const wxRect area = wxDisplay(parent != nullptr ? parent : this).GetClientArea();
    const int max_width = std::min(MAX_WIDTH, area.width - FRAME_ROOM_X);
    const int max_height = std::min(MAX_HEIGHT, area.height - FRAME_ROOM_Y);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    int text_width = max_width - 2 * BORDER;
    const long icon_flag = icon_of(style);
    const wxIcon icon = icon_flag == wxICON_NONE
                            ? wxIcon()
                            : wxArtProvider::GetMessageBoxIcon(static_cast<int>(icon_flag));
    if (icon.IsOk()) {
        body->Add(
            new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0, "icon"),
            wxSizerFlags().Top().Border(wxRIGHT, GAP));
        text_width -= icon.GetWidth() + GAP;
    }
    auto* texts = new wxBoxSizer(wxVERTICAL);
    body->Add(texts, wxSizerFlags(1).Expand());

    lead_ = new wxStaticText(this, wxID_ANY, lead, wxDefaultPosition, wxDefaultSize, 0, "lead");
    lead_->Wrap(text_width);
    texts->Add(lead_, wxSizerFlags().Border(wxBOTTOM, GAP));
    const int line_height = GetCharHeight();
    const int least_list = LEAST_LIST_LINES * line_height + LIST_MARGIN;
    if (!list.empty()) {
        // Read-only, yet its text can be selected and copied. The toolkit wraps a long line at
        // a word or, for a word longer than the list, at any character.
        list_ = new wxTextCtrl(this, wxID_ANY, list, wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP, wxDefaultValidator,
                               "list");
        list_->SetMinSize(wxSize(text_width, least_list));
        texts->Add(list_, wxSizerFlags(1).Expand().Border(wxBOTTOM, GAP));
    }
    wxStaticText* closing_text = nullptr;
    if (!closing.empty()) {
        closing_text = new wxStaticText(this, wxID_ANY, closing, wxDefaultPosition, wxDefaultSize,
                                        0, "closing");
        closing_text->Wrap(text_width);
        texts->Add(closing_text);
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, wxSizerFlags(1).Expand().Border(wxALL, BORDER));
    const long buttons = style & (wxOK | wxCANCEL | wxYES_NO | wxNO_DEFAULT | wxCANCEL_DEFAULT);
    if (wxSizer* row = CreateStdDialogButtonSizer(buttons))
        top->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, BORDER));
    if (style & wxCANCEL)
        SetEscapeId(wxID_CANCEL);
    else if (style & wxYES_NO)
        SetEscapeId(wxID_NO);
    else
        SetEscapeId(wxID_OK);
    // Each button ends the box with its own id: the dialog's own handling ends it with
    // wxID_CANCEL for the escape button (No of a Yes/No box) and not at all for No beside
    // Cancel.
    for (const wxWindowID id : {wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO})
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); }, id);

    if (list_ != nullptr) {
        // The list takes what the rest leaves of the largest height, and no more than it needs.
        const int rest = top->CalcMin().y - least_list;
        const int needed =
            shown_lines(*list_, list, text_width - LIST_MARGIN) * line_height + LIST_MARGIN;
        const int height = std::clamp(needed, least_list, std::max(least_list, max_height - rest));
        list_->SetMinSize(wxSize(text_width, height));
    }
    SetSizerAndFit(top);

    // Return answers with the default button, which holds the focus rather than the list.
    wxWindowID focus = wxID_OK;
    if (style & wxYES_NO) focus = (style & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
    if ((style & wxCANCEL) && (style & wxCANCEL_DEFAULT)) focus = wxID_CANCEL;
    if (auto* button = dynamic_cast<wxButton*>(FindWindow(focus))) {
        button->SetDefault();
        button->SetFocus();
    }
    Centre(wxBOTH);
    present_as_alert(*this, list_box_text(lead, list, closing));
}

int ListMessageDialog::answer_of(int button_id) const {
    // A box without Cancel that ends otherwise (closed by its window frame) ends with its
    // escape button's answer, as the toolkit's box does.
    if (button_id == wxID_CANCEL && !(style_ & wxCANCEL)) button_id = GetEscapeId();
    switch (button_id) {
        case wxID_OK:
            return wxOK;
        case wxID_YES:
            return wxYES;
        case wxID_NO:
            return wxNO;
        default:
            return wxCANCEL;
    }
}

}  // namespace shared_ui
