// The New, Load, Save and Generate Template commands, with scripted file choosers.
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>

#include <filesystem>

#include "documents_fixture.h"
#include "helpers/conf_archive.h"
#include "support/refused_markup.h"

namespace documents_test {

namespace ca = helpers::conf_archive;
namespace fs = std::filesystem;

// The commands take their paths from the queue dialogs->files instead of a real chooser, and their
// message boxes are collected in dialogs->messages. Running a command with nothing queued acts as
// a cancelled chooser.
class Commands : public DocumentsFixture {
  protected:
    ovu_test::TempDir dir;
    // Must come before the command that is to use the path.
    void choose(const std::string& path) { dialogs->files.push_back(to_wx(path)); }
    std::string write_archive(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
        std::vector<ca::Entry> list;
        for (const auto& [entry, bytes] : entries) list.push_back({entry, bytes});
        const auto path = (dir / name).string();
        ovu_test::write_file(path, ca::archive_bytes(list, 1'700'000'000));
        return path;
    }
    // One receiving and one output module, so a save finds exactly one output. The sites path "S"
    // and device_id "d" are there to be recognised after later commands.
    std::string small_archive(const std::string& name = "set.zip") {
        return write_archive(name, {{"global.toml",
                                     "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"d\"\n[DEFAULT]\n"
                                     "sites_path = \"S\"\n"},
                                    {"acquisition.toml", "[DEFAULT]\n[rcv1]\ntype = \"zelvo\"\n"},
                                    {"output.toml", "[DEFAULT]\n[out1]\nxml_server = true\n"}});
    }
    void load(const std::string& path) {
        choose(path);
        window->on_load();
    }
    // Gives an empty text when there was no box, so it can be used in failure output without a
    // check.
    std::string last_message() {
        return dialogs->messages.empty() ? "" : from_wx(dialogs->messages.back().message);
    }
};

TEST_F(Commands, NewClearsPagesAndGlobalFieldsButKeepsTheRest) {
    load(small_archive());
    window->deleted_modules = {{"rcv", "gone"}};
    // A copy of the document, not of the pointer, so that changes made by on_new() would show in
    // the comparison.
    const auto global = *window->conf_global;
    field(consts::MAIN_CHANNEL).SetValue("beta");
    window->on_new();
    EXPECT_TRUE(page_names().empty());
    // The loaded archive had put "S" here, so the default proves that the field was reset, whereas
    // the channel keeps "beta".
    EXPECT_EQ(value(consts::MAIN_SITES), consts::DEF_SITES_PATH);
    EXPECT_EQ(value(consts::MAIN_UPDATE), consts::DEF_UPDATE_HOST());
    EXPECT_EQ(value(consts::MAIN_CHANNEL), "beta");
    EXPECT_EQ(window->deleted_modules.size(), 1u);
    // The casts pick the comparison of plain tables, so the contents are what is compared.
    EXPECT_EQ(static_cast<const toml::Table&>(*window->conf_global),
              static_cast<const toml::Table&>(global));
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    ASSERT_NE(make_custom(), nullptr);
    EXPECT_TRUE(make_custom()->IsEnabled());
    // A set built after New keeps the global document's identity.
    const auto set = window->create_toml().document;
    EXPECT_EQ(doc(set, "global")->at("GLOBAL").as_table().at("device_id").as_string(), "d");
}

TEST_F(Commands, LoadChoosesTheFormBySuffixAndSetsTheButton) {
    const auto xml = dir / "site.xml";
    // The type comes from the suffix .xml: form 4 is set and the button for custom modules is
    // disabled until an archive is loaded.
    ovu_test::write_file(xml,
                         "<conf><modules><module type=\"rcv\"><name>x1</name></module>"
                         "</modules></conf>");
    load(xml.string());
    EXPECT_EQ(config::zelvo_i_version.load(), 4);
    EXPECT_FALSE(make_custom()->IsEnabled());
    EXPECT_EQ(page_names(), (std::vector<std::string>{"x1"}));

    load(small_archive());
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    EXPECT_TRUE(make_custom()->IsEnabled());
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1", "out1"}));

    // Upper-case .XML is read as an archive.
    config::zelvo_i_version = 4;
    // The file has archive bytes under an .XML name. Form 4 was set just before, so the change to
    // 5 shows that the suffix comparison respects case.
    load(small_archive("site.XML"));
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Commands, CancelledLoadChangesNothing) {
    add("rcv", "old");
    // Nothing was queued with choose(), so the chooser counts as cancelled.
    window->on_load();
    EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Commands, LoadFailuresKeepOldPagesAndFormAndSayWhy) {
    add("rcv", "old");
    const auto corrupt = dir / "corrupt.zip";
    // Starts like a zip file, but what follows is no archive.
    ovu_test::write_file(corrupt, "PK\x03\x04 not really");
    const auto bad_toml =
        write_archive("bad.zip", {{"global.toml", "[DEFAULT]\n"}, {"output.toml", "[o]\nx = \n"}});
    // A readable archive that fails for another reason: it lacks the one entry the load cannot do
    // without, so it gets a caption of its own.
    const auto no_global = write_archive("ng.zip", {{"output.toml", "[o]\n"}});
    const auto bad_xml = dir / "bad.xml";
    ovu_test::write_file(bad_xml, "<conf><modules>");
    struct Case {
        std::string path, caption, message_start;
    };
    const std::vector<Case> cases = {
        {corrupt.string(), "Load failed", "Could not load " + corrupt.string() + ": "},
        {bad_toml, "Load failed",
         "Could not load " + bad_toml +
             ": Entry output.toml is not "
             "valid TOML"},
        {(dir / "missing.zip").string(), "Load failed", "Could not load "},
        {no_global, "Missing file", "File global.toml is missing."},
        {bad_xml.string(), "Parsing error", "Parsing xml file at " + bad_xml.string() + " failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Set anew for each case, because the check below must notice if the failed XML load
        // switches to form 4.
        config::zelvo_i_version = 5;
        dialogs->messages.clear();
        load(c.path);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, c.caption);
        // rfind with position 0 matches at the start only, so this is a prefix test; what follows
        // the prefix is left open.
        EXPECT_EQ(last_message().rfind(c.message_start, 0), 0u) << last_message();
        EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
        EXPECT_EQ(config::zelvo_i_version.load(), 5);
        if (c.path == bad_toml) {
            EXPECT_NE(last_message().find("line 2, column"), std::string::npos);
        }
    }
}

TEST_F(Commands, LoadWithAReceiveTableWithoutTypeLeavesItOut) {
    // rcv1 has no type and is left out, while rcv2 still loads. Such a load succeeds with one box
    // that names the table left out.
    load(write_archive("r.zip", {{"global.toml", "[DEFAULT]\n"},
                                 {"acquisition.toml",
                                  "[rcv1]\nhost = \"h\"\n[rcv2]\ntype = "
                                  "\"zelvo\"\n"}}));
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv2"}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Configuration loaded with errors");
    EXPECT_NE(last_message().find("rcv1"), std::string::npos);
    // logged() gives a position, and a negative number when the text is absent.
    EXPECT_GE(logged("Module rcv1 not loaded"), 0);
}

TEST_F(Commands, SaveInFormFiveAppendsZipAndKeepsTheDefaultOutputModule) {
    load(small_archive());
    // No suffix, so the archive is written as out.zip.
    choose((dir / "out").string());
    window->on_save();
    ASSERT_TRUE(fs::exists(dir / "out.zip"));
    const auto read = ca::read_archive(dir / "out.zip");
    // Downstream is written although the loaded archive had none. Other tests rely on this order
    // when they take documents[0] as global and documents[2] as acquisition.
    EXPECT_EQ(conf_names(read.documents),
              (std::vector<std::string>{"global", "downstream", "acquisition", "output"}));
    const auto& global_default = read.documents[0].second.at("DEFAULT").as_table();
    EXPECT_EQ(global_default.at("save_to_ext").as_string(), "out1");
    // The name of the single output module is also put into the kept global document, and the
    // second save below depends on that.
    EXPECT_EQ(window->conf_global->at("DEFAULT").as_table().at("save_to_ext").as_string(), "out1");
    EXPECT_TRUE(dialogs->messages.empty());

    // A second output module: the kept key stands, nothing is counted.
    add("out", "out2");
    // The suffix check respects case: .ZIP does not count as .zip, so the name becomes a.ZIP.zip.
    choose((dir / "a.ZIP").string());
    window->on_save();
    EXPECT_TRUE(fs::exists(dir / "a.ZIP.zip"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Commands, SaveWarnsOncePerSaveWithoutExactlyOneOutput) {
    add("rcv", "rcv1");
    for (int outputs : {0, 2}) {
        SCOPED_TRACE(outputs);
        // A kept save_to_ext would stop the save from counting outputs, as the test above shows.
        // Without the kept document each round has to count.
        window->conf_global.reset();
        if (outputs == 2) {
            // Two different module types, "out" and "ocli", both count as outputs, which makes
            // two.
            add("out", "out1");
            add("ocli", "out2");
        }
        dialogs->messages.clear();
        choose((dir / "w.zip").string());
        window->on_save();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, "Unexpected number of output modules");
        const auto read = ca::read_archive(dir / "w.zip");
        EXPECT_FALSE(read.documents[0].second.at("DEFAULT").as_table().contains("save_to_ext"));
    }
}

TEST_F(Commands, SaveInFormFourWritesAsciiCrLfXmlAtTheChosenPath) {
    config::zelvo_i_version = 4;
    add("rcv", "rcv1", "Žalec");
    // Form 4 writes to exactly this path, with no suffix added, unlike form 5.
    choose((dir / "conf").string());
    window->on_save();
    const std::string text = ovu_test::read_file(dir / "conf");
    EXPECT_EQ(text.rfind("<conf>\r\n", 0), 0u) << text;
    // The first letter is U+017D, outside ASCII, so it must be written as the character reference
    // &#x17D;.
    EXPECT_NE(text.find("label=\"&#x17D;alec\""), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The unsigned type matters: where char is signed, a byte such as 0xC5 would be negative and
    // pass the test.
    for (const unsigned char c : text) EXPECT_LT(c, 128u);
    ElementTree back = ElementTree::parse_file(dir / "conf");
    EXPECT_EQ(*back.root().find("modules").find("module").findtext("name"), "rcv1");
}

TEST_F(Commands, CancelledSaveWritesNothing) {
    add("rcv", "rcv1");
    window->on_save();
    // Form 4 is set first so that the check below can see on_template() switch to 5 even though
    // its chooser is cancelled.
    config::zelvo_i_version = 4;
    window->on_template();
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Commands, SaveOverAFolderFailsInBothForms) {
    add("rcv", "rcv1");
    // A folder under the target's name makes the save fail for every user, root included, so this
    // test needs no skip.
    fs::create_directory(dir / "taken.zip");
    fs::create_directory(dir / "taken.xml");
    for (int form : {5, 4}) {
        config::zelvo_i_version = form;
        dialogs->messages.clear();
        choose((dir / (form == 5 ? "taken.zip" : "taken.xml")).string());
        window->on_save();
        // Counts by caption instead of counting all boxes, since a set without an output module
        // can also bring the warning about the number of outputs.
        ASSERT_EQ(boxes("Save failed"), 1u) << form;
        EXPECT_EQ(dialogs->messages.back().caption, "Save failed");
        const std::string message = last_message();
        // The closing sentence is 25 characters long, so this compares the end of the message.
        EXPECT_EQ(message.substr(message.size() - 25), "The file was not changed.");
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken.zip"));
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1"}));
}

// Too many modules that cannot be written for the toolkit's box: the long box keeps in view the
// sentence that leads into them and the one that says the file was not changed.
TEST_F(Commands, ManyModulesThatCannotBeWrittenKeepTheSentencesOfTheirBoxInView) {
    config::zelvo_i_version = 4;
    // "<x" is a tag without an end, so none of the thirty custom modules can be written as XML,
    // and each adds its own line to the box.
    for (int i = 1; i <= 30; ++i)
        dynamic_cast<StandInCustom&>(add("cus", "c" + std::to_string(i))).text->ChangeValue("<x");
    const auto target = dir / "site.xml";
    choose(target.string());
    window->on_save();
    ASSERT_EQ(boxes("Save failed"), 1u);
    const shared_ui::MessageLayout layout =
        shared_ui::message_layout(dialogs->messages.back().message);
    EXPECT_TRUE(layout.split);
    EXPECT_EQ(layout.lead, "Nothing was saved, because these modules could not be written:");
    EXPECT_TRUE(layout.list.StartsWith("c1: ")) << layout.list;
    // The line break in front makes sure that c30 begins a line of the list, so the last module is
    // there as well as the first.
    EXPECT_TRUE(layout.list.Contains("\nc30: ")) << layout.list;
    EXPECT_EQ(layout.closing, "The file " + target.string() + " was not changed.");
    // One module that cannot be written is enough to stop the save, so no partial file may appear.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Commands, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    add("rcv", "rcv1");
    // Exactly one output module avoids the warning about their number, so the failure is the one
    // box expected below.
    add("out", "out1");
    fs::create_directory(dir / "ro");
    ovu_test::write_file(dir / "ro" / "old.zip", "old");
    // The folder can still be read and entered, but nothing in it can be created or replaced.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    choose((dir / "ro" / "old.zip").string());
    window->on_save();
    // Restored before the checks, because a failed ASSERT leaves the test at once and the
    // temporary folder could then not be cleaned up.
    fs::permissions(dir / "ro", fs::perms::owner_all);
    EXPECT_EQ(ovu_test::read_file(dir / "ro" / "old.zip"), "old");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Save failed");
    const std::string message = last_message();
    EXPECT_EQ(message.rfind("Could not save " + (dir / "ro" / "old.zip").string() + ": ", 0), 0u)
        << message;
    EXPECT_EQ(message.substr(message.size() - 25), "The file was not changed.");
}

TEST_F(Commands, GenerateTemplateStaysInTheTemplate) {
    // The acquisition default save_original = true is inherited by rcv1, and the alarm document
    // has no entry in the defaults. Both matter for the checks on the template.
    load(write_archive(
        "t.zip", {{"global.toml", "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"d\"\n[DEFAULT]\n"},
                  {"acquisition.toml",
                   "[GLOBAL]\n[DEFAULT]\nsave_original = true\n[rcv1]\ntype = \"zelvo\"\n"},
                  {"alarm.toml", "[GLOBAL]\n[DEFAULT]\n[lrm1]\n"}}));
    // Form 4, to show that the template is written in form 5 whatever was set before.
    config::zelvo_i_version = 4;
    choose((dir / "template").string());
    window->on_template();
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    const auto read = ca::read_archive(dir / "template.zip");
    // The template must not carry the identity of the station it was made from, so GLOBAL is gone
    // from each document.
    for (const auto& [name, document] : read.documents)
        EXPECT_FALSE(document.contains("GLOBAL")) << name;
    const auto& acquisition = read.documents[2].second;
    // The DEFAULT table goes back to the built-in value for "rcv", not the true that was loaded.
    EXPECT_EQ(acquisition.at("DEFAULT").as_table().at("save_original"),
              icm::defaults().at("rcv").as_table().at("save_original"));
    // The module still comes out with true, so replacing the default does not change what rcv1 had
    // from the loaded file.
    EXPECT_TRUE(icm::_get_module(acquisition, "rcv1").at("save_original").as_bool());
    EXPECT_GE(logged("Key alarm not found in defaults. Defaults not set for the file."), 0);
    EXPECT_GE(logged("Key global not found in defaults."), 0);
    // Downstream was not in the loaded archive, and the log must not report it as lacking
    // defaults.
    EXPECT_LT(logged("Key downstream not found"), 0);
    // The kept global document keeps its identity and gets no save_to_ext from a template.
    EXPECT_TRUE(window->conf_global->contains("GLOBAL"));
    EXPECT_FALSE(window->conf_global->at("DEFAULT").as_table().contains("save_to_ext"));
    choose((dir / "after.zip").string());
    // An ordinary save after the template still writes device_id "d": the template was made
    // without touching the document kept in the window.
    window->on_save();
    const auto after = ca::read_archive(dir / "after.zip");
    EXPECT_EQ(after.documents[0].second.at("GLOBAL").as_table().at("device_id").as_string(), "d");
}

// A form-4 file with entities of its own is refused whole: read without them, its values would
// lose text (D:/&site;/x would become D://x).
TEST_F(Commands, XmlWithEntitiesIsRefusedAndNothingChanges) {
    add("rcv", "old");
    // A marker value: if part of the file were applied before the refusal, this field would show
    // it.
    field(consts::MAIN_SITES).SetValue("keep");
    const auto path = dir / "entities.xml";
    ovu_test::write_file(path,
                         "<!DOCTYPE conf [<!ENTITY site \"S1\">]><conf>"
                         "<sites_path>D:/&site;/x</sites_path><modules>"
                         "<module type=\"rcv\"><name>rcv1</name></module></modules></conf>");
    load(path.string());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Parsing error");
    EXPECT_EQ(last_message(),
              "Parsing xml file at " + path.string() + " failed. Make sure the xml is valid.");
    EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
    EXPECT_EQ(value(consts::MAIN_SITES), "keep");
    EXPECT_EQ(config::zelvo_i_version.load(), 5);
    // The box speaks just of invalid XML; the log is where the entity is named.
    EXPECT_GE(logged("entity \"site\""), 0);
}

// A well-formed file that holds more than any reader reads is refused by that bound: the box says
// which file was not read and names the bound; it is no fault of the XML, and nothing changes.
TEST_F(Commands, XmlPastAReadersBoundIsToldAsSuchAndNothingChanges) {
    add("rcv", "old");
    field(consts::MAIN_SITES).SetValue("keep");
    const auto path = dir / "many.xml";
    // The sites path and the module come before the oversized list of lanes, so a load that
    // applied values while reading would already have changed the field or the pages.
    ovu_test::write_file(path,
                         "<conf><sites_path>new</sites_path><modules><module type=\"rcv\">"
                         "<name>rcv1</name><lanes>" +
                             ovu_test::element_past_the_bounds("lane") +
                             "</lanes></module></modules></conf>");
    load(path.string());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // This caption, and the missing hint about valid XML below, tell this refusal apart from a
    // parsing error.
    EXPECT_EQ(dialogs->messages[0].caption, "Load failed");
    const std::string text = last_message();
    EXPECT_EQ(text.rfind("The file " + path.string() + " was not read. ", 0), 0u) << text;
    EXPECT_NE(text.find(ovu_test::PAST_THE_BOUND), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" The module pages were not changed.")) << text;
    EXPECT_EQ(text.find("Make sure the xml is valid"), std::string::npos) << text;
    EXPECT_EQ(page_names(), (std::vector<std::string>{"old"}));
    EXPECT_EQ(value(consts::MAIN_SITES), "keep");
    EXPECT_GE(logged(std::string(ovu_test::PAST_THE_BOUND)), 0);
}

// Kept elements are written with the namespace they were read in, each declaring it: the saved
// file is read back by Load as silently as the file it came from.
TEST_F(Commands, AFileOfManyKeptNamespacedElementsIsReadBackAfterItsSave) {
    config::zelvo_i_version = 4;
    std::string kept;
    // Seventy different elements, k0 to k69, inside the module, which the load has to keep and the
    // save has to write out again.
    for (int i = 0; i < 70; ++i)
        kept += "<x:k" + std::to_string(i) + ">v</x:k" + std::to_string(i) + ">";
    const auto path = dir / "ns.xml";
    ovu_test::write_file(path,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf xmlns:x=\"urn:x\">"
                         "<modules><module type=\"rcv\"><name>rcv1</name>" +
                             kept + "</module></modules></conf>");
    load(path.string());
    ASSERT_EQ(page_names(), (std::vector<std::string>{"rcv1"}));
    const auto saved = dir / "saved.xml";
    choose(saved.string());
    window->on_save();
    const std::string text = ovu_test::read_file(saved);
    // The search text has no closing bracket, because the namespace declaration follows the
    // element's name in the saved file.
    EXPECT_NE(text.find("<x:k69"), std::string::npos) << text.substr(0, 400);
    // Clears the pages, so the rcv1 found afterwards must come from the saved file.
    window->on_new();
    load(saved.string());
    // No box has been cleared since the start, so this covers both loads and the first save.
    EXPECT_TRUE(dialogs->messages.empty()) << last_message();
    EXPECT_EQ(page_names(), (std::vector<std::string>{"rcv1"}));
    const auto again = dir / "again.xml";
    choose(again.string());
    window->on_save();
    // Saving what was read back gives the same text, so repeated loading and saving neither loses
    // nor piles up declarations.
    EXPECT_EQ(ovu_test::read_file(again), text);
}

// An empty update channel in a loaded XML file is "stable", not the channel shown before.
TEST_F(Commands, EmptyUpdateChannelOfAnXmlFileIsStable) {
    const auto path = dir / "empty.xml";
    ovu_test::write_file(path,
                         "<conf><update_channel/><modules><module type=\"rcv\"><name>rcv1</name>"
                         "</module></modules></conf>");
    // A value other than "stable" has to be shown first, or the test could not tell a reset from a
    // field left alone.
    named<wxComboBox>(consts::MAIN_CHANNEL).SetValue("beta");
    ASSERT_EQ(value(consts::MAIN_CHANNEL), "beta");
    load(path.string());
    EXPECT_EQ(value(consts::MAIN_CHANNEL), "stable");
    choose((dir / "again.xml").string());
    window->on_save();
    // The saved file spells out "stable" instead of repeating the empty element.
    EXPECT_EQ(ElementTree::parse_file(dir / "again.xml").root().findtext("update_channel"),
              "stable");
}

}  // namespace documents_test
