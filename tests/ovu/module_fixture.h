/*
 * Opens the main window on the page with the module notebook and the graph canvas, and gives tests
 * the means to add pages, pick links and read back what was drawn. add and select work on the
 * notebook and choose acts on a link combo, while box and line search the canvas's diagram. Each
 * lookup walks the live window, so its result shows the state at the time of the call, and a
 * pointer from an earlier call may be out of date after a redraw.
 */
#pragma once
// The whole main window with test module pages: what the notebook, link and graph tests share.
#include <wx/combobox.h>
#include <wx/notebook.h>

#include "config.h"
#include "module_test_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"
#include "shared_ui/shape_canvas.h"
#include "shared_ui/strings.h"

namespace ovu_test {

namespace sc = shared_ui::shape_canvas;

class ModuleFixture : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The version is a program-wide setting. It is saved and set to 4 before the window is
        // built, so that the window's constructor already sees it.
        old_version_ = config::zelvo_i_version.load();
        config::zelvo_i_version = 4;
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", helpers::consts::APP_WINDOW_NAME);
        // The test pages must be in the window's registry before add asks for a page of such a
        // kind.
        register_test_pages(window->registry);
        // The Configurators page, with a graph canvas of a known size.
        named<wxNotebook>(helpers::consts::NOTEBOOK_MAIN).SetSelection(1);
        // Lets the events queued by the page change run before a test looks at the canvas.
        pump_events();
    }
    void TearDown() override {
        config::zelvo_i_version = old_version_;
        StartupFixture::TearDown();
    }

    template <class T>
    T& named(const char* name) {
        return shared_ui::require_window<T>(window, name);
    }
    wxNotebook& modules() { return named<wxNotebook>(helpers::consts::X_MODULES); }
    sc::ShapeCanvas& canvas() { return named<sc::ShapeCanvas>(helpers::consts::CANVAS); }
    wxComboBox& combo(const char* name) { return named<wxComboBox>(name); }

    modules::base::Base& page(const std::string& name) {
        // The first page of that name wins. A missing page throws, and so does a page that is not
        // a module page, through the cast to a reference, so callers get a usable page or a failed
        // test.
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            if (modules().GetPage(i)->GetName() == name)
                return dynamic_cast<modules::base::Base&>(*modules().GetPage(i));
        throw std::runtime_error("no page " + name);
    }
    // Adds a page of a kind with links, the way a configuration loader does.
    modules::base::Base& add(const std::string& kind, const std::string& name,
                             std::set<std::string> links = {}, const std::string& label = "") {
        // The new page is found again by its name, so names must be unique: with a second "a", the
        // links would go to the first one. They are written straight into the page, without the
        // events a user's choice would send.
        window->add_module(kind, name, std::nullopt, label);
        auto& made = page(name);
        made.downstream_modules = std::move(links);
        return made;
    }
    void select(const std::string& name) {
        // SetSelection sends the page change events, unlike ChangeSelection, so the window reacts
        // as to a click on the tab. An unknown name leaves the selection as it is, without an
        // error.
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            if (modules().GetPage(i)->GetName() == name) modules().SetSelection(i);
        pump_events();
    }
    std::vector<std::string> entries(const char* combo_name) {
        std::vector<std::string> out;
        for (const auto& s : combo(combo_name).GetStrings()) out.push_back(shared_ui::from_wx(s));
        return out;
    }
    std::vector<sc::RectangleShape*> boxes() {
        // The diagram holds boxes and lines in one list; the cast picks out the boxes and keeps
        // their order.
        std::vector<sc::RectangleShape*> out;
        for (auto* shape : canvas().GetDiagram()->GetShapeList())
            if (auto* box = dynamic_cast<sc::RectangleShape*>(shape)) out.push_back(box);
        return out;
    }
    std::vector<sc::LineShape*> lines() {
        std::vector<sc::LineShape*> out;
        for (auto* shape : canvas().GetDiagram()->GetShapeList())
            if (auto* line = dynamic_cast<sc::LineShape*>(shape)) out.push_back(line);
        return out;
    }
    sc::RectangleShape* box(const std::string& name) {
        for (auto* b : boxes())
            if (b->GetRegionName() == name) return b;
        // Null means that no such box is drawn, which a test can check for directly.
        return nullptr;
    }
    sc::LineShape* line(const std::string& from, const std::string& to) {
        // Direction counts: a line from a to b is not found as line("b", "a"). Both ends are used
        // unchecked, so each line in the diagram must be attached at both.
        for (auto* l : lines())
            if (l->GetFrom()->GetRegionName() == from && l->GetTo()->GetRegionName() == to)
                return l;
        return nullptr;
    }
    // Chooses an entry of a link combo as the user does.
    void choose(const char* combo_name, const std::string& label) {
        auto& box = combo(combo_name);
        // The match is case-sensitive and covers the whole entry.
        const int index = box.FindString(shared_ui::to_wx(label), true);
        ASSERT_NE(index, wxNOT_FOUND) << label;
        // Setting the selection from code sends no event, so the one a user's choice would cause
        // is built and sent by hand.
        box.SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, box.GetId());
        event.SetEventObject(&box);
        event.SetInt(index);
        box.GetEventHandler()->ProcessEvent(event);
    }
    // Counts message boxes shown to the user, not the boxes drawn on the canvas.
    std::size_t boxes_with_caption(const wxString& caption) {
        std::size_t n = 0;
        for (const auto& m : dialogs->messages) n += m.caption == caption ? 1 : 0;
        return n;
    }

    ovu::ZelvoOv* window = nullptr;

  private:
    int old_version_ = 4;
};

}  // namespace ovu_test
