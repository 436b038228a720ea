// Module labels the user types through a real double click on a tab, with "&" and letters
// beyond ASCII: the tab shows them as typed, every list and document that names the module by
// its label follows, and they come back through save and load in both forms.
#include <wx/combobox.h>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"
#include "modules/picture.h"
#include "ovu/modules_support.h"
#include "ovu/zelvo_ov_documents.h"

namespace documents_test {
namespace {

namespace ca = helpers::conf_archive;
using ovu_test::ScriptedDialogs;
using Texts = std::vector<std::string>;

const char* const LABELS[] = {"In&Out", "&&", "R&D&", "a&", "&x", "Väg_Ω"};

class TabLabels : public DocumentsFixture {
  protected:
    void SetUp() override {
        ovu_test::write_file(conf(), ovu_test::ovu_conf(""));
        keep_real_pages = true;
        DocumentsFixture::SetUp();
        window->Show();
        named<wxNotebook>(consts::NOTEBOOK_MAIN).SetSelection(1);
        pump();
    }

    int index_of(const std::string& name) {
        for (std::size_t i = 0; i < modules().GetPageCount(); ++i)
            if (modules().GetPage(i)->GetName() == to_wx(name)) return static_cast<int>(i);
        throw std::runtime_error("no page " + name);
    }
    // What the tab of a page shows (GTK returns the shown text).
    std::string shown(const std::string& name) {
        return from_wx(modules().GetPageText(static_cast<std::size_t>(index_of(name))));
    }
    // The user double-clicks the page's tab and answers the prompt with `answer`.
    void rename(const std::string& name, const wxString& answer) {
        dialogs->texts.push_back(answer);
        ASSERT_TRUE(ovu_test::double_click_tab(modules(), index_of(name), [&] {
            return dialogs->texts.empty();
        })) << name;
        ASSERT_TRUE(dialogs->texts.empty()) << "the double click on " << name << " was not seen";
        ASSERT_EQ(modules().GetSelection(), index_of(name));
    }
    void select(const std::string& name) {
        modules().SetSelection(static_cast<std::size_t>(index_of(name)));
        pump();
    }

    // A receive page that an aggregation page follows, a camera a picture page serves, and an
    // output page they all feed.
    void build() {
        add("rcv", "rcv1", "", {"aggr1"});
        add("aggr", "aggr1", "", {"out1"});
        add("cam", "cam1", "", {"pic1"});
        add("pic", "pic1", "", {"out1"});
        add("out", "out1");
        auto& boss = shared_ui::require_window<wxComboBox>(&page("aggr1"), consts::X0_BOSS_RECEIVE);
        ASSERT_TRUE(boss.SetStringSelection("rcv1"));
        if (config::zelvo_i_version == 4)
            dynamic_cast<modules::picture::PicturePanel&>(page("pic1")).set_cams("cam1");
        window->draw_modules();
        pump();
    }
    std::string boss_receive() {
        return from_wx(
            shared_ui::require_window<wxComboBox>(&page("aggr1"), consts::X0_BOSS_RECEIVE)
                .GetValue());
    }
    std::string cams() {
        return dynamic_cast<modules::picture::PicturePanel&>(page("pic1")).cams();
    }

    // Every page's label as the program keeps it, as its tab shows it and as the writers and
    // the module label reader take it.
    void expect_labels(const std::map<std::string, std::string>& labels) {
        for (const auto& [name, label] : labels) {
            SCOPED_TRACE(name);
            EXPECT_EQ(ovu::module_pages::label_of(page(name)), label);
            EXPECT_EQ(shown(name), label);
            EXPECT_EQ(ovu::documents::tab_label(modules(), page(name)), label);
            EXPECT_EQ(ovu::get_module_label(*window, static_cast<std::size_t>(index_of(name))),
                      label);
        }
    }
    std::string messages() {
        std::string out;
        for (const auto& m : dialogs->messages) out += from_wx(m.caption + ": " + m.message) + "\n";
        return out;
    }

    ovu_test::TempDir dir;
};

TEST_F(TabLabels, RenamedLabelsShowAsTypedAndGoThroughSaveAndLoadInBothForms) {
    for (const int form : {4, 5}) {
        for (const char* typed : LABELS) {
            const std::string label = typed;
            SCOPED_TRACE("form " + std::to_string(form) + ", label " + label);
            config::zelvo_i_version = form;
            window->on_new();
            dialogs->messages.clear();
            dialogs->offered.clear();
            build();

            rename("out1", to_wx(label));
            rename("rcv1", to_wx("r" + label));
            rename("cam1", to_wx("c" + label));
            const std::map<std::string, std::string> labels = {
                {"out1", label}, {"rcv1", "r" + label}, {"cam1", "c" + label}};
            expect_labels(labels);
            EXPECT_EQ(boss_receive(), "r" + label);
            if (form == 4) {
                EXPECT_EQ(cams(), "c" + label);
            }
            // A second rename offers the label as it is; OK keeps it.
            rename("out1", ScriptedDialogs::AS_OFFERED);
            EXPECT_EQ(from_wx(dialogs->offered.back()), label);
            expect_labels(labels);
            EXPECT_TRUE(dialogs->messages.empty()) << messages();

            const auto file = dir / (std::to_string(form) + "_" + std::to_string(&typed - LABELS) +
                                     (form == 4 ? ".xml" : ".zip"));
            save(file);
            EXPECT_TRUE(dialogs->messages.empty()) << messages();
            dialogs->messages.clear();
            if (form == 4) {
                const auto tree = ElementTree::parse_file(file.string());
                std::map<std::string, Element> modules_by_name;
                for (const Element& m : tree.root().find(consts::X_MODULES).children())
                    modules_by_name[m.find(consts::X0_NAME).text().value_or("")] = m;
                ASSERT_EQ(modules_by_name.size(), 5u);
                for (const auto& [name, written] : labels)
                    EXPECT_EQ(modules_by_name[name].find(consts::X0_NAME).get(consts::ATTR_LABEL),
                              written);
                // Lists of labels are written with the module names.
                EXPECT_EQ(modules_by_name["aggr1"].find(consts::X0_BOSS_RECEIVE).text(), "rcv1");
                EXPECT_EQ(modules_by_name["pic1"].find(consts::X0_DEF_CAM_NAMES).to_string(),
                          "<default_cam_names><cam_name>cam1</cam_name></default_cam_names>");
            } else {
                const auto set = ca::read_archive(file.string()).documents;
                for (const auto& [name, conf_name] :
                     {std::pair{"out1", "output"}, {"rcv1", "acquisition"}, {"cam1", "camera"}}) {
                    const auto* document = doc(set, conf_name);
                    ASSERT_NE(document, nullptr) << conf_name;
                    const auto table = icm::_get_module(*document, name);
                    const auto* written = table.find(consts::ATTR_LABEL);
                    ASSERT_NE(written, nullptr) << name;
                    EXPECT_EQ(written->as_string(), labels.at(name)) << name;
                }
            }

            load(file);
            EXPECT_TRUE(dialogs->messages.empty()) << messages();
            expect_labels(labels);
            if (form == 4) {
                EXPECT_EQ(boss_receive(), "r" + label);
                EXPECT_EQ(cams(), "c" + label);
            }
        }
    }
}

TEST_F(TabLabels, LeavingARenamedPageClearsItsMarks) {
    config::zelvo_i_version = 4;
    for (const char* typed : LABELS) {
        const std::string label = typed;
        SCOPED_TRACE(label);
        // The label arrives with "&" escaped in the file.
        std::string escaped;
        for (const char c : label) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
        ovu_test::write_file(
            dir / "marked.xml",
            "<conf><modules><module type=\"out\"><name label=\"" + escaped +
                "\">out1</name><port second_glance=\"yes\">8190</port></module>"
                "<module type=\"out\"><name>out2</name></module></modules></conf>");
        load(dir / "marked.xml");
        ASSERT_TRUE(dialogs->messages.empty()) << messages();
        select("out1");
        ASSERT_EQ(modules().GetPageImage(static_cast<std::size_t>(index_of("out1"))),
                  consts::TAB_YELLOW);
        // The rename prompt answered with OK (the command as the tab's double click calls it).
        dialogs->texts.push_back(ScriptedDialogs::AS_OFFERED);
        wxMouseEvent clicked(wxEVT_LEFT_DCLICK);
        clicked.SetEventObject(&modules());
        window->rename_module(clicked);
        pump();
        EXPECT_EQ(from_wx(dialogs->offered.back()), label);
        EXPECT_EQ(shown("out1"), label);
        select("out2");
        EXPECT_EQ(modules().GetPageImage(static_cast<std::size_t>(index_of("out1"))),
                  consts::TAB_GREEN);
        auto& caption = shared_ui::require_window<wxWindow>(&page("out1"), "label_port");
        EXPECT_NE(caption.GetBackgroundColour(), *wxYELLOW);
    }
}

}  // namespace
}  // namespace documents_test
