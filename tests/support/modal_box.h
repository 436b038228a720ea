#pragma once
// Reads and ends a real modal box while it is shown: a timer finds the modal dialog, lets the
// test read it once it is on screen, then ends it as the test asks (a button pressed, Escape).
// A box not seen by a deadline, or not ended by what should end it, is ended with Cancel, so a
// test that misses it fails, not hangs.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>

namespace ovu_test {

class ModalBox {
  public:
    // `read` sees the box once it is shown; `end` ends it (see press and escape).
    ModalBox(std::function<void(wxDialog&)> read, std::function<void(wxDialog&)> end)
        : read_(std::move(read)), end_(std::move(end)) {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        timer_.Start(50);
    }
    ModalBox(const ModalBox&) = delete;
    ModalBox& operator=(const ModalBox&) = delete;

    bool seen() const { return seen_; }
    bool timed_out() const { return timed_out_; }

    // Ends the box as a click on the button `id` does.
    static std::function<void(wxDialog&)> press(wxWindowID id) {
        return [id](wxDialog& box) {
            auto* button = dynamic_cast<wxButton*>(box.FindWindow(id));
            if (button == nullptr) {
                box.EndModal(wxID_CANCEL);
                return;
            }
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        };
    }
    // Ends the box as the Escape key does.
    static std::function<void(wxDialog&)> escape() {
        return [](wxDialog& box) {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(&box);
            box.GetEventHandler()->ProcessEvent(key);
        };
    }

  private:
    void tick() {
        wxDialog* box = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                box = dialog;
        if (seen_ && box == nullptr) {
            timer_.Stop();  // done: the box has ended
            return;
        }
        if (std::chrono::steady_clock::now() > deadline_) {
            timer_.Stop();
            timed_out_ = true;
            if (box != nullptr)
                box->EndModal(wxID_CANCEL);
            else
                wxUIActionSimulator().Char(WXK_ESCAPE);  // a box the toolkit draws itself
            return;
        }
        if (box == nullptr || !box->IsShownOnScreen()) return;
        const auto now = std::chrono::steady_clock::now();
        if (!seen_) {
            seen_ = true;
            ended_at_ = now;
            read_(*box);
            end_(*box);
        } else if (now - ended_at_ > std::chrono::seconds(3)) {
            // What should have ended the box did not.
            timer_.Stop();
            timed_out_ = true;
            box->EndModal(wxID_CANCEL);
        }
    }

    std::function<void(wxDialog&)> read_, end_;
    std::chrono::steady_clock::time_point deadline_, ended_at_;
    wxTimer timer_;
    bool seen_ = false;
    bool timed_out_ = false;
};

}  // namespace ovu_test
