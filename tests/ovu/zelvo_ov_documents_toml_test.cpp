// The configuration set: built from the pages and read back into them.
#include <wx/checkbox.h>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"

namespace documents_test {

namespace ca = helpers::conf_archive;

namespace {

// Returns a reference into the document, so the set has to outlive it. The tests therefore keep
// the built document in a local before they take tables from it.
const toml::Table& table(const icm::TOMLDocument& doc, const std::string& key) {
    return doc.at(key).as_table();
}

}  // namespace

class ConfSetBuild : public DocumentsFixture {};

// With no pages the set still has its two fixed documents. The key list is compared as a vector,
// so it pins the order in which the keys are written as well as their presence.
TEST_F(ConfSetBuild, EmptyNotebookGivesGlobalAndEmptyDownstream) {
    field(consts::MAIN_SITES).SetValue("D:/sites");
    field(consts::MAIN_CHANNEL).SetValue("beta");
    const auto set = window->create_toml().document;
    EXPECT_EQ(conf_names(set), (std::vector<std::string>{"global", "downstream"}));
    const auto& global = table(*doc(set, "global"), "DEFAULT");
    EXPECT_EQ(global.keys(), (std::vector<std::string>{
                                 "log_level", "log_level_console", "rotating_log", "allow_rollback",
                                 "auto_update", "update_channel", "sites_path"}));
    EXPECT_EQ(global.at("update_channel").as_string(), "beta");
    EXPECT_EQ(global.at("sites_path").as_string(), "D:/sites");
    // The update host field was not filled in, and that leaves the key out instead of writing an
    // empty string.
    EXPECT_FALSE(global.contains("update_host"));
    EXPECT_TRUE(table(*doc(set, "downstream"), "DEFAULT").empty());
    EXPECT_TRUE(doc(set, "global")->contains("GLOBAL"));
}

// The set builder's edge cases, one row each: pages to make, then what the set must show.
TEST_F(ConfSetBuild, EdgeCases) {
    // make() prepares the pages before the set is built and check() gets the finished document.
    // The rows are filled by position, so `reset` has to be spelled out even where it is false.
    struct Row {
        std::string what;
        std::function<void()> make;
        bool reset = false;
        std::function<void(const icm::ConfSet&)> check;
    };
    // The deduced return type drops the reference, so each call gives a copy of the module's
    // table. A reference taken from a chained at() is good only until the end of that statement.
    auto module = [](const icm::ConfSet& set, const std::string& conf, const std::string& name) {
        return table(*doc(set, conf), name);
    };
    const std::vector<Row> rows = {
        {"two receive pages share one document in tab order",
         [&] {
             add("rcv", "rcv2");
             add("rcv", "rcv1");
         },
         false,
         [&](const icm::ConfSet& set) {
             // rcv2 was added first, so sorting by name would give the opposite order and fail
             // here.
             EXPECT_EQ(icm::get_sections(*doc(set, "acquisition")),
                       (std::vector<std::string>{"rcv2", "rcv1"}));
         }},
        {"a client output goes into the output document",
         [&] {
             Base& out = add("ocli", "out1");
             // A client: its "Server:" box unticked, as the user leaves it.
             named<wxCheckBox>(consts::X0_OUTPUT_TYPE).SetValue(false);
             (void)out;
         },
         false,
         [&](const icm::ConfSet& set) {
             // Asserted before the pointer is dereferenced below. A failed ASSERT leaves this
             // lambda only, and the loop goes on with the next row.
             ASSERT_NE(doc(set, "output"), nullptr);
             EXPECT_TRUE(doc(set, "output")->contains("out1"));
             EXPECT_EQ(module(set, "output", "out1").at("type").as_string(), "xml_client");
         }},
        {"a custom page of module type output joins the output document",
         [&] {
             add("out", "out1");
             add_custom("c1", "module_type = \"output\"\nport = 5\n");
         },
         false,
         [&](const icm::ConfSet& set) {
             // An ordinary output page and a custom page meet in one document, again in tab order.
             EXPECT_EQ(icm::get_sections(*doc(set, "output")),
                       (std::vector<std::string>{"out1", "c1"}));
             // The module_type key chooses the document and is then dropped, so it does not turn
             // up among the module's settings.
             EXPECT_FALSE(module(set, "output", "c1").contains("module_type"));
         }},
        {"reset log levels",
         [&] {
             add_custom("c1", "module_type = \"x\"\nlog_level = 10\nlog_level_dump = 10\n");
             add("rcv", "rcv1");
         },
         true,
         [&](const icm::ConfSet& set) {
             // The reset has to remove levels typed into custom text as well as those of a receive
             // page; c1 started with log_level and log_level_dump at 10. The global document keeps
             // a level of its own, 20.
             for (const auto& [conf, name] : std::vector<std::pair<std::string, std::string>>{
                      {"x", "c1"}, {"acquisition", "rcv1"}})
                 for (const char* key : {"log_level", "log_level_console", "log_level_dump"})
                     EXPECT_FALSE(module(set, conf, name).contains(key)) << name << key;
             EXPECT_EQ(table(*doc(set, "global"), "DEFAULT").at("log_level").as_integer(), 20);
         }},
        {"the page's level: 30 is redundant, 20 stays; custom text's level replaced",
         [&] {
             add("rcv", "rcv1").i_log_level = 30;
             add("rcv", "rcv2").i_log_level = 20;
             add_custom("c1", "module_type = \"x\"\nlog_level = 10\n").i_log_level = 40;
         },
         false,
         [&](const icm::ConfSet& set) {
             EXPECT_FALSE(module(set, "acquisition", "rcv1").contains("log_level"));
             EXPECT_EQ(module(set, "acquisition", "rcv2").at("log_level").as_integer(), 20);
             // The page's field wins over its text: c1 has 10 in the text and 40 in the field, and
             // 40 is written.
             EXPECT_EQ(module(set, "x", "c1").at("log_level").as_integer(), 40);
         }},
        {"label only when it differs from the name",
         [&] {
             add("rcv", "rcv1", "Lane A");
             add("rcv", "rcv2");
         },
         false,
         [&](const icm::ConfSet& set) {
             // rcv2 was added without a label and gets no key at all, so a reader has to fall back
             // on the module name.
             EXPECT_EQ(module(set, "acquisition", "rcv1").at("label").as_string(), "Lane A");
             EXPECT_FALSE(module(set, "acquisition", "rcv2").contains("label"));
         }},
        {"links into the downstream DEFAULT, none for a page without",
         [&] {
             add("rcv", "rcv1", "", {"aggr1", "out1"});
             add("rcv", "rcv2");
         },
         false,
         [&](const icm::ConfSet& set) {
             const auto& links = table(*doc(set, "downstream"), "DEFAULT");
             // rcv2 has no links and so no key, not an empty array. The two targets of rcv1 are
             // stored together under the source page's name.
             EXPECT_EQ(links.keys(), (std::vector<std::string>{"rcv1"}));
             EXPECT_EQ(links.at("rcv1").as_array().size(), 2u);
         }},
        {"a qtu page, which has no document, is left out with its own box",
         [&] {
             add("qtu", "q1");
             add("rcv", "rcv1");
         },
         false,
         [&](const icm::ConfSet& set) {
             // Leaving out q1 does not fail the set: the receive page is still written. This
             // concerns the page kind; a custom page whose text says module_type "qtu" does get a
             // document, as the next row shows.
             EXPECT_EQ(conf_names(set),
                       (std::vector<std::string>{"global", "downstream", "acquisition"}));
             EXPECT_EQ(boxes("Adding of a module failed."), 1u);
             EXPECT_GE(logged("Failed to write module q1. Module ignored:"), 0);
         }},
        {"each document takes the DEFAULT recorded for its own conf name",
         [&] {
             // The "custom" entry is the trap: the pages below are custom pages, but none of them
             // names the conf "custom", so foo must not appear anywhere. No DEFAULT is recorded
             // for qtu.
             window->defaults = {{"custom", toml::Table{{"foo", "bar"}}},
                                 {"acquisition", toml::Table{{"log_level", 50}}},
                                 {"special", toml::Table{{"log_level", 10}}}};
             add_custom("c1", "module_type = \"acquisition\"\n");
             add("rcv", "rcv1");
             add_custom("s1", "module_type = \"special\"\n");
             add_custom("q1", "module_type = \"qtu\"\n");
         },
         false,
         [&](const icm::ConfSet& set) {
             const auto& acquisition = table(*doc(set, "acquisition"), "DEFAULT");
             EXPECT_EQ(acquisition.at("log_level").as_integer(), 50);
             // The recorded table has log_level alone, so this 40 was filled in for a key it
             // lacks, while the recorded 50 was left as it is.
             EXPECT_EQ(acquisition.at("log_level_console").as_integer(), 40);
             EXPECT_EQ(table(*doc(set, "special"), "DEFAULT").at("log_level").as_integer(), 10);
             // custom.toml's own DEFAULT reaches no other document.
             for (const char* conf : {"acquisition", "special", "qtu"}) {
                 EXPECT_FALSE(table(*doc(set, conf), "DEFAULT").contains("foo")) << conf;
                 // The module tables are checked too, since a stray default could be merged into a
                 // module instead of into DEFAULT.
                 for (const auto& name : icm::get_sections(*doc(set, conf)))
                     EXPECT_FALSE(icm::_get_module(*doc(set, conf), name).contains("foo"));
             }
         }},
        {"a custom page of module type global writes into this set's global only",
         [&] { add_custom("c1", "module_type = \"global\"\nx = 1\n"); }, false,
         [&](const icm::ConfSet& set) {
             EXPECT_TRUE(doc(set, "global")->contains("c1"));
             // keep() has already run, so conf_global holds a document to look into. The custom
             // page's entry must be in the set's copy alone, or it would come back in each later
             // save.
             EXPECT_FALSE(window->conf_global->contains("c1"));
         }},
    };
    // The rows share one window, so whatever a row leaves behind has to be undone before the next
    // one starts.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        window->on_new();
        // Cleared by hand because a row may assign the recorded defaults directly, and they would
        // decide the DEFAULT tables of the rows after it.
        window->defaults.clear();
        // Messages and log are emptied after on_new(), so the counts and searches in check() see
        // this row's output alone.
        dialogs->messages.clear();
        capture->clear();
        reset_levels().SetValue(row.reset);
        row.make();
        auto built = window->create_toml();
        // Has to come before check(): the row that counts the box for a skipped page and the row
        // that reads conf_global both look at the state after keeping.
        built.keep();  // as once the set is written
        row.check(built.document);
    }
}

// Tells apart two sources for the global document: values kept from an earlier set and values in
// the window's fields. The site name and a hand-made key must come from the first, the sites path
// from the second.
TEST_F(ConfSetBuild, KeptGlobalDocumentIsReusedAndOnlyTheGlobalBoxRewritten) {
    config::set_site_name("first");
    window->create_toml();  // a set never written or sent leaves nothing kept
    EXPECT_FALSE(window->conf_global);
    window->create_toml().keep();  // as once the set is written
    config::set_site_name("second");
    // A key the window has no field for. It survives only if the DEFAULT table is updated in place
    // and not built afresh.
    window->conf_global->at("DEFAULT").as_table().set("custom_key", 7);
    field(consts::MAIN_SITES).SetValue("S2");
    const auto set = window->create_toml().document;
    // The current site name is "second" by now; "first" shows that the GLOBAL table was taken from
    // the kept document.
    EXPECT_EQ(table(*doc(set, "global"), "GLOBAL").at("site_name").as_string(), "first");
    EXPECT_EQ(table(*doc(set, "global"), "DEFAULT").at("custom_key").as_integer(), 7);
    EXPECT_EQ(table(*doc(set, "global"), "DEFAULT").at("sites_path").as_string(), "S2");
    // The name is set through a free function and not on the window, so it is set again here to
    // keep "second" from reaching later tests.
    config::set_site_name("generic");
}

TEST_F(ConfSetBuild, GlobalWithoutDefaultGetsAnEmptyOneAfterGlobal) {
    window->conf_global = icm::deserialize_conf("[GLOBAL]\nsite_name = \"s\"\n[other]\nx = 1\n");
    const auto set = window->create_toml().document;
    // The new table goes in second place, ahead of "other", and is not appended at the end.
    EXPECT_EQ(doc(set, "global")->keys(), (std::vector<std::string>{"GLOBAL", "DEFAULT", "other"}));
}

class ConfSetRead : public DocumentsFixture {
  protected:
    ovu_test::TempDir dir;
    // Writes the entries in the order given, so a test controls the archive order. The file name
    // is fixed: a second call in the same test overwrites the first archive, which is fine once
    // that one has been parsed.
    std::string archive(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<ca::Entry> list;
        for (const auto& [name, bytes] : entries) list.push_back({name, bytes});
        const auto path = dir / "set.zip";
        ovu_test::write_file(path, ca::archive_bytes(list, 1'700'000'000));
        return path.string();
    }
};

// One load that mixes known, unknown and repeated documents. The page "old" and the text "keep"
// are there beforehand to show what a load removes and what it leaves alone.
TEST_F(ConfSetRead, ArchiveEntriesBecomePagesInReadingOrder) {
    add("rcv", "old");
    field(consts::MAIN_UPDATE).SetValue("keep");
    window->parse_toml(archive({
        {"global.toml", "[GLOBAL]\r\n[DEFAULT]\r\nsites_path = \"S\"\r\n"},
        {"readme.txt", "x"},
        {"picture.toml", "[DEFAULT]\n[pic1]\ndefault_cam_names = [\"cam1\"]\n"},
        {"acquisition.toml",
         "[DEFAULT]\nlog_level = 30\n[rcv1]\ntype = \"zelvo\"\nlabel = \"Lane A\"\n[rcv2]\n"
         "type = \"arh\"\n"},
        {"communication.toml", "[DEFAULT]\n[comm1]\nport = 1\n"},
        {"qtu.toml", "[DEFAULT]\nlog_level = 10\n[q1]\nx = 1\n"},
        {"downstream.toml", "[DEFAULT]\nrcv1 = [\"q1\"]\n"},
        {"picture.old.toml", "[DEFAULT]\n[pic2]\n"},
    }));
    // picture.old.toml counts as a second "picture" document and replaces the first, so pic2
    // appears and pic1 does not, still in first place. comm1 gets no page.
    EXPECT_EQ(page_names(), (std::vector<std::string>{"pic2", "rcv1", "rcv2", "q1"}));
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"pic2", "Lane A", "rcv2", "q1"}));
    EXPECT_GE(logged("Unrecognized file in conf archive: readme.txt. Skipping."), 0);
    // The global entry has CRLF line ends, and no carriage return may stay in the value.
    EXPECT_EQ(value(consts::MAIN_SITES), "S");
    // A missing update host is logged and leaves the field as it was, whereas a missing channel is
    // set to "stable".
    EXPECT_EQ(value(consts::MAIN_UPDATE), "keep");
    EXPECT_EQ(value(consts::MAIN_CHANNEL), "stable");
    EXPECT_GE(logged("Failed to set Update host"), 0);
    // The link comes from downstream.toml, which makes no page itself; its keys are source modules
    // and its arrays their targets.
    EXPECT_EQ(page("rcv1").downstream_modules, (std::set<std::string>{"q1"}));
    EXPECT_TRUE(page("rcv2").downstream_modules.empty());
    // A qtu document is read into a custom page that remembers its conf name, not into the qtu
    // page kind. That is what lets it be written back under the same name.
    EXPECT_EQ(page("q1").module_type, "qtu");
    EXPECT_EQ(page("q1").class_name(), "CustomPanel");
    // pic2 has no default_cam_names, so the result is empty even though pic1 listed "cam1".
    EXPECT_TRUE(window->desired_cameras.empty());  // the last picture module decides
    // The page "old" was removed by the load, and such a removal is not entered as a deleted
    // module.
    EXPECT_TRUE(window->deleted_modules.empty());
    // DEFAULT tables recorded by conf name; communication records nothing.
    std::vector<std::string> recorded;
    for (const auto& [conf, t] : window->defaults) recorded.push_back(conf);
    EXPECT_EQ(recorded, (std::vector<std::string>{"picture", "acquisition", "qtu"}));
    EXPECT_EQ(named<wxNotebook>(consts::NOTEBOOK_MAIN).GetSelection(), 1);
    EXPECT_TRUE(dialogs->messages.empty());
}

// The name must match exactly: a capital letter or a folder prefix counts as missing. The check
// has to come before anything is touched, because the old page must outlive both attempts.
TEST_F(ConfSetRead, MissingGlobalChangesNothing) {
    add("rcv", "old");
    for (const auto& entries : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"Global.toml", "[DEFAULT]\n"}, {"acquisition.toml", "[r]\ntype = \"x\"\n"}},
             {{"set/global.toml", "[DEFAULT]\n"}}}) {
        // Emptied for each archive, so that the single box expected below belongs to this attempt.
        dialogs->messages.clear();
        window->parse_toml(archive(entries));
        EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, "Missing file");
        EXPECT_EQ(dialogs->messages[0].message,
                  "File global.toml is missing. Configuration could not be loaded.");
        EXPECT_FALSE(window->conf_global);
    }
}

// Here [GLOBAL] stands without [DEFAULT], so the sites path is missing as well; that is logged and
// does not stop the load.
TEST_F(ConfSetRead, OnlyGlobalRemovesEveryPageAndMakesNone) {
    add("rcv", "old");
    window->parse_toml(
        archive({{"global.toml", "[GLOBAL]\n"}, {"downstream.toml", "[DEFAULT]\n"}}));
    EXPECT_TRUE(page_names().empty());
    EXPECT_GE(logged("No picture.toml found!"), 0);
    EXPECT_GE(logged("Failed to set Sites location"), 0);
}

TEST_F(ConfSetRead, AFailingModuleIsLeftOutAndNamedInOneBox) {
    // Two different failures: a receive module without a type, and a top-level value where a
    // module table is expected. Each stands before a good module, so rcv3 and cam1 show that
    // reading goes on past them.
    window->parse_toml(archive({{"global.toml", "[DEFAULT]\n"},
                                {"acquisition.toml",
                                 "[rcv1]\ntype = \"a\"\n[bad]\nhost = \"x\"\n"
                                 "[rcv3]\ntype = \"b\"\n"},
                                {"camera.toml", "notatable = 1\n[cam1]\n"}}));
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "rcv3", "cam1"}));
    // One box for the whole load, though the failures come from two documents.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Configuration loaded with errors");
    EXPECT_NE(dialogs->messages[0].message.find("bad: A receive module needs a type."),
              wxString::npos);
    EXPECT_NE(dialogs->messages[0].message.find("notatable"), wxString::npos);
}

TEST_F(ConfSetRead, ConfsElementChildrenAndEarlierDefaultsKept) {
    // Recorded before the load for a conf the reply does not contain, to show that loading adds to
    // the recorded defaults without clearing them.
    window->defaults = {{"camera", toml::Table{{"x", 1}}}};
    // The same reading from an XML element: each child's tag is a conf name and its text the TOML.
    // The acquisition child is empty, which counts as a document without modules and not as an
    // error.
    ElementTree reply = ElementTree::parse_text(
        "<conf><global>[DEFAULT]\nupdate_channel = \"beta\"\n</global><acquisition/>"
        "<output>[DEFAULT]\nport = 1\n[out1]\nxml_server = true\n</output></conf>");
    window->parse_toml(reply.root());
    EXPECT_EQ(page_names(), (std::vector<std::string>{"out1"}));
    EXPECT_EQ(value(consts::MAIN_CHANNEL), "beta");
    std::vector<std::string> recorded;
    for (const auto& [conf, t] : window->defaults) recorded.push_back(conf);
    EXPECT_EQ(recorded, (std::vector<std::string>{"camera", "acquisition", "output"}));
    // An empty document records the library's defaults for its kind.
    EXPECT_EQ(window->defaults[1].second, icm::defaults().at("rcv").as_table());
}

// Three candidates compete: DEFAULT has "a", p1 has nothing and p2 has "b" and "c". The last
// module's own list wins.
TEST_F(ConfSetRead, DesiredCamerasFromTheLastPictureModuleBeforeAnyPage) {
    window->parse_toml(archive({{"global.toml", "[DEFAULT]\n"},
                                {"picture.toml",
                                 "[DEFAULT]\ndefault_cam_names = [\"a\"]\n[p1]\n"
                                 "[p2]\ndefault_cam_names = [\"b\", \"c\"]\n"}}));
    EXPECT_EQ(window->desired_cameras, (std::vector<std::string>{"b", "c"}));
    // A marker set by hand. The second archive has a picture document with no module in it, and
    // then the list must stay untouched.
    window->desired_cameras = {"z"};
    window->parse_toml(archive({{"global.toml", "[DEFAULT]\n"}, {"picture.toml", "[DEFAULT]\n"}}));
    EXPECT_EQ(window->desired_cameras, (std::vector<std::string>{"z"}));
}

// Loads, builds, writes, loads and builds again, then compares the two built sets. The source text
// is no fit reference, because building fills in keys and drops documents without a page.
TEST_F(ConfSetRead, RoundTripKeepsPagesTablesAndOrder) {
    window->parse_toml(archive({
        {"global.toml",
         "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"d\"\n[DEFAULT]\n"
         "sites_path = \"S\"\nupdate_channel = \"stable\"\nlog_level = 20\n"},
        {"downstream.toml", "[GLOBAL]\n[DEFAULT]\nrcv1 = [\"aggr1\"]\n"},
        {"acquisition.toml",
         "[GLOBAL]\n[DEFAULT]\nlog_level = 30\n[rcv1]\ntype = \"zelvo\"\n"
         "host = \"10.0.0.5\"\nlabel = \"Lane A\"\n[rcv2]\ntype = \"arh\"\n"
         "log_level = 20\n"},
        {"communication.toml", "[DEFAULT]\n[comm1]\n"},
        {"aggregation.toml", "[DEFAULT]\n[aggr1]\nboss_receive = \"rcv1\"\n"},
        {"weird.toml", "[DEFAULT]\n[w1]\nsetting = 1\n"},
    }));
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const auto first = window->create_toml().document;
    ovu_test::TempDir out;
    // Written to a directory of its own, apart from the one that holds the source archive.
    ca::write_archive(out / "a.zip", first);
    window->parse_toml((out / "a.zip").string());
    const auto second = window->create_toml().document;
    EXPECT_EQ(conf_names(second),
              (std::vector<std::string>{"global", "downstream", "acquisition", "aggregation",
                                        "w"
                                        "eird"}));
    EXPECT_EQ(conf_names(first), conf_names(second));
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto& a = first[i].second;
        const auto& b = second[i].second;
        EXPECT_EQ(icm::get_sections(a), icm::get_sections(b)) << first[i].first;
        // Compared module by module through the library, so a failure names the module that
        // changed.
        for (const auto& name : icm::get_sections(a))
            EXPECT_EQ(icm::_get_module(a, name), icm::_get_module(b, name)) << name;
    }
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"Lane A", "rcv2", "aggr1", "w1"}));
    // weird.toml is no known kind, so its module is held as custom text, and the conf name has to
    // survive both trips for the document list above to match.
    EXPECT_EQ(page("w1").class_name(), "CustomPanel");
    EXPECT_EQ(page("rcv1").downstream_modules, (std::set<std::string>{"aggr1"}));
    // comm1 was in the source archive but got no page, so there is nothing to write it from.
    EXPECT_FALSE(doc(second, "communication"));
}

// A page that cannot be written fails the whole set: every page is tried, and the failure
// names each module with its reason.
TEST_F(ConfSetBuild, PagesThatCannotBeWrittenFailTheWholeSet) {
    add("rcv", "rcv1");
    add_custom("c1", "port = 1\n");
    add_custom("c2", "module_type = \"acquisition\"\n");
    add_custom("c3", "module_type = \"x\"\nname = = 1\n");
    // The module type becomes the document's name, so one with path characters in it is refused.
    add_custom("c4", "module_type = \"../x\"\n");
    add("qtu", "q1");
    // The module's name is the trouble here: acquisition.toml has a DEFAULT table already, and
    // writing this page would collide with it.
    add_custom("DEFAULT", "module_type = \"acquisition\"\n");
    add("out", "out1");
    try {
        window->create_toml();
        // Reached only if create_toml() returns without throwing, which would otherwise let the
        // test pass with nothing checked.
        ADD_FAILURE() << "a set was built";
    } catch (const ovu::IncompleteDocument& error) {
        std::vector<std::string> modules;
        for (const auto& [module, reason] : error.failures) modules.push_back(module);
        // The failures come in page order. c2 is a valid custom page between two bad ones and is
        // not listed, and neither is q1, since a qtu page is skipped without failing the set.
        EXPECT_EQ(modules, (std::vector<std::string>{"c1", "c3", "c4", "DEFAULT"}));
        // Indexes 0 and 3 are c1 and DEFAULT in the list just compared; their reasons are checked
        // word for word.
        EXPECT_EQ(error.failures[0].second,
                  "Its text has no \"module_type\", which names its configuration file.");
        EXPECT_EQ(error.failures[3].second,
                  "acquisition.toml already holds an entry named DEFAULT.");
    }
    // Building shows nothing (the command shows one box), not even the QTU page's own box,
    // which only a set that is written shows.
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_GE(logged("Failed to write module c4: "), 0);
}

// A loaded configuration sets the channel from what it holds: an empty channel is "stable", as
// a missing one, never the previous configuration's.
TEST_F(ConfSetRead, EmptyOrMissingUpdateChannelIsStableNotThePreviousOne) {
    const std::vector<std::pair<std::string, std::string>> globals = {
        {"empty", "[DEFAULT]\nupdate_channel = \"\"\n"}, {"missing", "[DEFAULT]\n"}};
    for (const auto& [what, global] : globals) {
        SCOPED_TRACE(what);
        named<wxComboBox>(consts::MAIN_CHANNEL).SetValue("beta");
        // Makes sure the combo box took the value, so that "stable" further down is a real change
        // and not what was there before.
        ASSERT_EQ(value(consts::MAIN_CHANNEL), "beta");
        window->parse_toml(archive({{"global.toml", global}}));
        EXPECT_EQ(value(consts::MAIN_CHANNEL), "stable");
        const auto set = window->create_toml().document;
        // The replacement also reaches the next set built, so an empty channel is not written back
        // as empty.
        EXPECT_EQ(table(*doc(set, "global"), "DEFAULT").at("update_channel").as_string(), "stable");
    }
}

// custom.toml's DEFAULT stays in custom.toml: documents of other unknown kinds keep their own.
TEST_F(ConfSetRead, EachUnknownDocumentKeepsItsOwnDefaultThroughASave) {
    // Three documents that become custom pages: one with the key to watch for, one with a DEFAULT
    // of its own and one with none. Sharing one table among custom pages would put foo into the
    // other two.
    window->parse_toml(archive({{"global.toml", "[DEFAULT]\n"},
                                {"custom.toml", "[DEFAULT]\nfoo = \"bar\"\n[c1]\nx = 1\n"},
                                {"special.toml", "[DEFAULT]\nlevel = 2\n[s1]\ny = 1\n"},
                                {"qtu.toml", "[q1]\nz = 1\n"}}));
    ASSERT_TRUE(dialogs->messages.empty()) << from_wx(dialogs->messages[0].message);
    const auto set = window->create_toml().document;
    EXPECT_EQ(table(*doc(set, "custom"), "DEFAULT").at("foo").as_string(), "bar");
    for (const char* conf : {"special", "qtu"}) {
        SCOPED_TRACE(conf);
        EXPECT_FALSE(table(*doc(set, conf), "DEFAULT").contains("foo"));
        for (const auto& name : icm::get_sections(*doc(set, conf)))
            EXPECT_FALSE(icm::_get_module(*doc(set, conf), name).contains("foo"));
    }
    // Not having foo is not enough: special.toml must still have the value it was loaded with.
    EXPECT_EQ(table(*doc(set, "special"), "DEFAULT").at("level").as_integer(), 2);
}

// A document the reading cannot take (a ".toml" entry whose name is no conf name) is named in
// the box, beside the modules left out.
TEST_F(ConfSetRead, DocumentsWithBadNamesAreNamedInTheBox) {
    // One name has a space and the other a letter outside ASCII. That literal is split after \xBE
    // because a hex escape takes in all hex digits that follow, and the next letter, "a", is one.
    window->parse_toml(archive({{"global.toml", "[DEFAULT]\n"},
                                {"my conf.toml", "[DEFAULT]\n[m1]\n"},
                                {"\xC5\xBE"
                                 "aga.toml",
                                 "[DEFAULT]\n[m2]\n"},
                                {"acquisition.toml", "[rcv1]\ntype = \"zelvo\"\n"}}));
    // The good document stands last, so its page shows that the two refused names did not end the
    // reading.
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1"}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Configuration loaded with errors");
    const std::string text = from_wx(dialogs->messages[0].message);
    // The message gives the entry's full name first and then, in quotes, the conf name derived
    // from it, without ".toml".
    EXPECT_NE(text.find("my conf.toml: The document was not read: \"my conf\" is no conf name."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\xC5\xBE"
                        "aga.toml: The document was not read"),
              std::string::npos)
        << text;
    EXPECT_GE(logged("Document my conf.toml not loaded: "), 0);
}

}  // namespace documents_test
