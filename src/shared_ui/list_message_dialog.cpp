#include "shared_ui/list_message_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>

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

}  // namespace

ListMessageDialog::ListMessageDialog(wxWindow* parent, const wxString& lead, const wxString& list,
                                     const wxString& closing, const wxString& caption, long style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               NAME) {
    const wxRect area = wxDisplay(parent != nullptr ? parent : this).GetClientArea();
    const int max_width = std::min(MAX_WIDTH, area.width - FRAME_ROOM_X);
    const int max_height = std::min(MAX_HEIGHT, area.height - FRAME_ROOM_Y);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    int text_width = max_width - 2 * BORDER;
    const wxIcon icon = wxArtProvider::GetMessageBoxIcon(static_cast<int>(style));
    if (icon.IsOk()) {
        body->Add(new wxStaticBitmap(this, wxID_ANY, icon),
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
}

int ListMessageDialog::answer_of(int button_id) const {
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
