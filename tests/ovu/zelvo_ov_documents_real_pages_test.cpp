// The configuration documents with the real receive and custom pages.
#include <wx/stc/stc.h>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"

namespace documents_test {

namespace ca = helpers::conf_archive;

class RealPages : public DocumentsFixture {
  protected:
    void SetUp() override {
        keep_real_pages = true;
        DocumentsFixture::SetUp();
    }
    ovu_test::TempDir dir;
    std::string archive(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<ca::Entry> list;
        for (const auto& [entry, bytes] : entries) list.push_back({entry, bytes});
        const auto path = (dir / name).string();
        ovu_test::write_file(path, ca::archive_bytes(list, 1'700'000'000));
        return path;
    }
    static wxStyledTextCtrl* editor(wxWindow* scope) {
        if (auto* found = dynamic_cast<wxStyledTextCtrl*>(scope)) return found;
        for (wxWindow* child : scope->GetChildren())
            if (auto* found = editor(child)) return found;
        return nullptr;
    }
    std::vector<std::string> lane_tabs(const std::string& name) {
        auto* lanes = shared_ui::find_typed<wxNotebook>(&page(name), consts::LANE_MODULES);
        std::vector<std::string> out;
        for (std::size_t i = 0; lanes != nullptr && i < lanes->GetPageCount(); ++i)
            out.push_back(from_wx(lanes->GetPageText(i)));
        return out;
    }
};

TEST_F(RealPages, SecondOfThreePagesFailingWithAndWithoutUpload) {
    config::zelvo_i_version = 4;
    add("rcv", "rcv1");
    Base& custom = add("cus", "c1");
    ASSERT_EQ(custom.class_name(), "CustomPanel");
    ASSERT_NE(editor(&custom), nullptr);
    editor(&custom)->SetText("<broken");
    add("rcv", "rcv2");
    const auto tree = window->create_xml();
    ASSERT_TRUE(tree);
    std::vector<std::string> names;
    for (const auto& module : tree->root().find("modules").children())
        names.push_back(*module.findtext("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"rcv1", "rcv2"}));
    EXPECT_EQ(boxes("Adding of a module failed."), 1u);
    dialogs->messages.clear();
    EXPECT_FALSE(window->create_xml(true));
    EXPECT_EQ(boxes("Adding of a module failed."), 1u);
}

TEST_F(RealPages, FormFiveRoundTripKeepsLaneTabsAndTables) {
    const auto path =
        archive("set.zip", {{"global.toml",
                             "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"d\"\n[DEFAULT]\n"
                             "sites_path = \"S\"\n"},
                            {"downstream.toml", "[DEFAULT]\nrcv1 = [\"w1\"]\n"},
                            {"acquisition.toml",
                             "[DEFAULT]\nlog_level = 30\n[rcv1]\ntype = \"comark\"\n"
                             "label = \"Lane A\"\nlanes = [1, 3]\noffset = {1 = [2], 3 = [-1]}\n"
                             "[rcv2]\ntype = \"zelvo\"\n"},
                            {"weird.toml", "[DEFAULT]\n[w1]\nsetting = 1\n"}});
    window->parse_toml(path);
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"Lane A", "rcv2", "w1"}));
    EXPECT_EQ(lane_tabs("rcv1"), (std::vector<std::string>{"Lane 1", "Lane 3"}));
    const auto first = window->create_toml();
    ca::write_archive(dir / "again.zip", first);
    window->parse_toml((dir / "again.zip").string());
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    EXPECT_EQ(lane_tabs("rcv1"), (std::vector<std::string>{"Lane 1", "Lane 3"}));
    const auto second = window->create_toml();
    ASSERT_EQ(conf_names(first), conf_names(second));
    EXPECT_EQ(conf_names(second),
              (std::vector<std::string>{"global", "downstream", "acquisition", "weird"}));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(icm::get_sections(first[i].second), icm::get_sections(second[i].second));
        for (const auto& name : icm::get_sections(first[i].second))
            EXPECT_EQ(icm::_get_module(first[i].second, name),
                      icm::_get_module(second[i].second, name))
                << name;
    }
    EXPECT_EQ(page("w1").class_name(), "CustomPanel");
    EXPECT_EQ(page("rcv1").downstream_modules, (std::set<std::string>{"w1"}));
}

TEST_F(RealPages, LoadLeavesOutAReceiveTableWithoutType) {
    dialogs->files.push_back(to_wx(archive(
        "r.zip", {{"global.toml", "[DEFAULT]\n"},
                  {"acquisition.toml", "[rcv1]\nhost = \"h\"\n[rcv2]\ntype = \"zelvo\"\n"}})));
    window->on_load();
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv2"}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Configuration loaded with errors");
    EXPECT_NE(from_wx(dialogs->messages[0].message).find("rcv1"), std::string::npos);
}

}  // namespace documents_test
