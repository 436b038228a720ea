/*
 * Checks the settings documents at three levels: the text form with its parsing, editing and
 * writing, the files on disk, and the start-up routines that repair ovu.conf and systems.conf.
 * Expected files are compared byte for byte, with crlf turning readable literals into the written
 * form. Start-up tests pass in an Answers script in place of a user and a LogCapture on the main
 * logger, so questions and log lines can be checked as well as files. At start-up the ovu.conf
 * step comes first, because its result carries the country_warning flag that the systems.conf step
 * takes.
 */
#include "helpers/conf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "helpers/consts.h"
#include "support/test_paths.h"
#include "vorpel_helpers/log.h"

namespace fs = std::filesystem;
using namespace helpers::conf;
using ovu_test::read_file;
using ovu_test::TempDir;
using ovu_test::write_file;

namespace {

// The document is taken by value, so a caller picks case keeping or case folding by passing an
// empty document of that kind.
SettingsDocument parse(std::string_view text,
                       SettingsDocument doc = SettingsDocument::case_keeping()) {
    doc.read_string(text);
    return doc;
}

// Replaces LF by CR LF, so expected file texts read naturally here.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Root passes file permission checks, so tests that expect a refusal have to be left out for it.
bool running_as_root() { return ::geteuid() == 0; }

// Collects what the main logger writes while it lives.
class LogCapture {
  public:
    // Hooks into the one logger that the whole process shares, so the old level is saved here and
    // put back by the destructor. INFO is set so that the reset messages come through.
    LogCapture() {
        handler_->set_format("%(levelname)s %(message)s", vorpel_helpers::log::DEFAULT_TIME_FORMAT);
        auto& root = vorpel_helpers::log::get_logger();
        old_level_ = root.level();
        root.set_level(vorpel_helpers::log::INFO);
        root.add_handler(handler_);
    }
    ~LogCapture() {
        auto& root = vorpel_helpers::log::get_logger();
        // If the handler stayed attached, later log lines would go to a stream that no longer
        // exists.
        root.remove_handler(handler_);
        root.set_level(old_level_);
    }
    std::string text() const { return out_.str(); }

  private:
    // Has to be declared before handler_, which is built on it: members are initialised in the
    // order of their declaration.
    std::ostringstream out_;
    std::shared_ptr<vorpel_helpers::log::ConsoleHandler> handler_ =
        std::make_shared<vorpel_helpers::log::ConsoleHandler>(out_);
    int old_level_ = 0;
};

// A scripted Yes/No: records the captions asked and answers from the list.
struct Answers {
    std::vector<bool> replies;
    std::vector<std::string> captions;
    // The returned function holds a pointer to this object, so the Answers must stay in place as
    // long as the function is used.
    AskYesNo ask() {
        return [this](const std::string&, const std::string& caption) {
            captions.push_back(caption);
            // A question beyond the script throws and so fails the test. The caption is recorded
            // first and is still in the list.
            if (replies.empty()) throw std::logic_error("unexpected question " + caption);
            const bool reply = replies.front();
            // Used replies are removed, so an empty list at the end shows that each one was asked
            // for.
            replies.erase(replies.begin());
            return reply;
        };
    }
};

}  // namespace

// ---------------------------------------------------------------- reading the text form

TEST(SettingsText, EntriesDelimitersAndValuelessKeys) {
    const auto doc = parse(
        "[General]\n"
        "update_channel = stable\n"
        "default_ip =\n"
        "enable_camera_warning\n"
        "spaced :  a = b ; not a comment  \n"
        "# comment\n"
        "; comment too\n"
        "\n"
        "[Tags]\n"
        "wim-T = off\n"
        "wim-t = on\n");
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"General", "Tags"}));
    // The first "=" or ":" splits the line, so "spaced" keeps its later "=" and also the ";",
    // which starts a comment only at the beginning of a line. "default_ip =" has an empty value,
    // while a bare key has none at all, and the two stay distinct.
    EXPECT_EQ(doc.section("General").items(), (Table{{"update_channel", "stable"},
                                                     {"default_ip", ""},
                                                     {"enable_camera_warning", std::nullopt},
                                                     {"spaced", "a = b ; not a comment"}}));
    // Keys that differ only in case are separate here.
    EXPECT_EQ(doc.section("Tags").keys(), (std::vector<std::string>{"wim-T", "wim-t"}));
}

TEST(SettingsText, LineEndsContinuationsAndComments) {
    for (std::string_view eol : {"\n", "\r\n", "\r"}) {
        std::string text = "[S]|a = one|  two|# skipped|    three|b = x|";
        // Each "|" in the sample stands for a line end. The loop stops because no replacement
        // contains a "|".
        for (std::size_t p; (p = text.find('|')) != std::string::npos;) text.replace(p, 1, eol);
        const auto doc = parse(text);
        // Indented lines continue the value without their indent, and the parts are joined by "\n"
        // whatever line end the text used. The comment in the middle is dropped and does not end
        // the value.
        EXPECT_EQ(doc.get("S", "a"), "one\ntwo\nthree") << eol.size();
        EXPECT_EQ(doc.get("S", "b"), "x");
    }
}

TEST(SettingsText, MalformedTextIsRefusedAndLeavesTheDocumentUnchanged) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"key = 1\n[S]\n", "before the first section"},
        {"[S]\n[T]\n[S]\n", "repeats the section \"S\""},
        {"[S]\na = 1\na : 2\n", "repeats the key \"a\""},
        {"[S\n", "without \"]\""},
        {"[S]\n = 1\n", "without a key"},
        {"[S]\nflag\n  more\n", "continues the valueless key"},
        {"[S]\na = \xff\n", "line 2 holds a byte that is not valid UTF-8"},
    };
    for (const auto& [text, what] : cases) {
        // The document starts with a section of its own, so a reading that failed half-way and
        // left something behind would show up in sections().
        SettingsDocument doc = parse("[Kept]\n");
        try {
            // The second argument is the name that error messages give for the text.
            doc.read_string(text, "test.conf");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const FormatError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(what)) << text;
            EXPECT_THAT(e.what(), testing::HasSubstr("test.conf"));
        }
        EXPECT_EQ(doc.sections(), std::vector<std::string>{"Kept"});
    }
}

// Folding applies when a key is stored and when it is looked up, so "AbC" is kept as "abc" and
// found as "ABC". It also makes "key" and "KEY" duplicates. A key without a value is refused both
// in a text and through set.
TEST(SettingsText, CaseFoldingDocumentsFoldKeysAndRefuseValuelessOnes) {
    auto folded = parse("[Countries]\nAbC = 1\n", SettingsDocument::case_folding());
    EXPECT_EQ(folded.section("Countries").keys(), std::vector<std::string>{"abc"});
    EXPECT_EQ(folded.get("Countries", "ABC"), "1");
    EXPECT_THROW(parse("[S]\nkey = 1\nKEY = 2\n", SettingsDocument::case_folding()), FormatError);
    EXPECT_THROW(parse("[S]\nflag\n", SettingsDocument::case_folding()), FormatError);
    EXPECT_THROW(folded.set("Countries", "x", std::nullopt), FormatError);
}

TEST(SettingsText, PercentReferencesAndDefaultSection) {
    auto doc = parse(
        "[DEFAULT]\n"
        "base = /srv\n"
        "[S]\n"
        "dir = %(base)s/data\n"
        "pct = 100%%\n"
        "bad = 50% off\n"
        "loop = %(loop)s\n"
        "own = 1\n");
    EXPECT_EQ(doc.get("S", "dir"), "/srv/data");
    EXPECT_EQ(doc.get("S", "pct"), "100%");
    // A stray percent sign does not stop the text from being read; the error comes when the value
    // is asked for.
    EXPECT_THROW(doc.get("S", "bad"), FormatError);
    EXPECT_THROW(doc.get("S", "loop"), FormatError);
    EXPECT_TRUE(doc.has_option("S", "base"));
    EXPECT_EQ(doc.section("S").keys().back(), "base");  // DEFAULT entries come last
    // DEFAULT lends its entries to the other sections but is not itself reported as one.
    EXPECT_FALSE(doc.has_section("DEFAULT"));

    // set checks the percent syntax at once, unlike the reading of a text.
    EXPECT_THROW(doc.set("S", "x", "5% more"), FormatError);
    doc.set("S", "x", "%(own)s and 5%%");
    EXPECT_EQ(doc.get("S", "x"), "1 and 5%");

    // Ten levels that each name the level below thirty times: a few hundred bytes of text, an
    // endless expansion. Refused, whether the levels hold text or nothing at all.
    for (const std::string bottom : {"xxxxxxxx", ""}) {
        std::string text = "[S]\nl0 = " + bottom + "\n";
        for (int level = 1; level < 10; ++level) {
            text += "l" + std::to_string(level) + " = ";
            for (int i = 0; i < 30; ++i) text += "%(l" + std::to_string(level - 1) + ")s";
            text += "\n";
        }
        // Level 9 would expand to 30^9, nearly 2 * 10^13, copies of the bottom value. With an
        // empty bottom the result stays at length zero, so a limit on the length of the output
        // alone would not end the work.
        EXPECT_THROW(parse(text).get("S", "l9"), FormatError) << bottom;
    }
}

// ---------------------------------------------------------------- writing and editing

TEST(SettingsText, WritesCrLfValuelessKeysEmptyValuesAndABlankLineAfterEachSection) {
    const std::string text = crlf(
        "[General]\n"
        "update_channel = stable\n"
        "default_ip = \n"
        "enable_camera_warning\n"
        "\n"
        "[Cached]\n"
        "\n");
    // The sample is already in the written form, so reading and writing must give back the same
    // bytes: an empty value keeps its "= " and a valueless key stands alone.
    EXPECT_EQ(parse(text).write_string(), text);
    EXPECT_EQ(SettingsDocument().write_string(), "");
    // A value read from continuation lines is written back as continuation lines.
    EXPECT_EQ(parse("[S]\na = 1\n  2\n").write_string(), crlf("[S]\na = 1\n\t2\n\n"));
}

// Changing an existing key or section leaves it where it was, and new ones go to the end: x stays
// first in A, w comes last there, B keeps its place and D follows C.
TEST(SettingsDocumentEdit, OrderIsKeptWhenEntriesAndSectionsChange) {
    auto doc = parse("[A]\nx = 1\ny = 2\n[B]\n[C]\nz = 3\n");
    doc.set("A", "x", "10");
    doc.set("A", "w", std::nullopt);
    doc.replace_section("B", {{"k", "v"}});
    doc.replace_section("D", {{"n", std::nullopt}});
    EXPECT_EQ(doc.write_string(),
              crlf("[A]\nx = 10\ny = 2\nw\n\n[B]\nk = v\n\n[C]\nz = 3\n\n[D]\nn\n\n"));

    // Removing through the document reports an absent key as false, while erase on a section
    // throws.
    EXPECT_TRUE(doc.remove_option("A", "y"));
    EXPECT_FALSE(doc.remove_option("A", "missing"));
    EXPECT_THROW(doc.section("A").erase("missing"), MissingError);
    EXPECT_THROW(doc.get("A", "missing"), MissingError);
    EXPECT_THROW(doc.section("Nope"), MissingError);
    EXPECT_THROW(doc.set("Nope", "a", "b"), MissingError);
    EXPECT_THROW(doc.add_section("A"), FormatError);
    EXPECT_FALSE(doc.remove_section("Nope"));

    // The view is a handle on the section within the document, not a copy. Clearing it leaves the
    // empty section in place, as remove_section then still finds it, and once the section is gone
    // the view throws.
    auto view = doc.section("C");
    view.clear();
    EXPECT_TRUE(view.items().empty());
    EXPECT_TRUE(doc.remove_section("C"));
    EXPECT_THROW(view.items(), MissingError);
}

// Boolean words are matched without regard to case. An unknown word and a key without a value both
// throw and are not taken as false.
TEST(SettingsDocumentEdit, EqualityIgnoresOrderAndBooleansFollowTheWordList) {
    const auto doc = parse("[C]\nb = 2\na = 1\n[T]\nt1 = Yes\nt2 = OFF\nt3 = maybe\nt4\n");
    EXPECT_TRUE(doc.section("C").equals({{"a", "1"}, {"b", "2"}}));
    EXPECT_FALSE(doc.section("C").equals({{"a", "1"}, {"b", "3"}}));
    EXPECT_FALSE(doc.section("C").equals({{"a", "1"}}));
    EXPECT_TRUE(doc.get_boolean("T", "t1"));
    EXPECT_FALSE(doc.get_boolean("T", "t2"));
    EXPECT_THROW(doc.get_boolean("T", "t3"), ValueError);
    EXPECT_THROW(doc.get_boolean("T", "t4"), ValueError);
}

// Each of these would read back as something else once written: a line end starts a new line, "="
// or ":" splits the key, a leading "[", "#" or ";" makes a header or a comment, and a leading
// space makes a continuation.
TEST(SettingsDocumentEdit, NamesAndValuesThatWouldAddKeysOrSectionsAreRefused) {
    auto doc = parse("[Cameras]\n");
    for (const char* key : {"evil\r\n[General]", "a=b", "a:b", "[x", "#x", ";x", " x", "x ", ""})
        EXPECT_THROW(doc.set("Cameras", key, "default"), FormatError) << key;
    for (const char* value : {"a\r\n[General]", "a\nb", "a\rb"})
        EXPECT_THROW(doc.set("Cameras", "cam", value), FormatError);
    for (const char* section : {"a]b", "a\nb", "", "DEFAULT"})
        EXPECT_THROW(doc.add_section(section), FormatError) << section;
    // One bad key refuses the whole replacement. The final text shows that the valid "ok" was not
    // written either.
    EXPECT_THROW(doc.replace_section("Cameras", {{"ok", "1"}, {"bad=key", "2"}}), FormatError);
    EXPECT_EQ(doc.write_string(), crlf("[Cameras]\n\n"));
}

// ---------------------------------------------------------------- files

TEST(SettingsFiles, ReadConfMissingUnreadableAndMalformed) {
    TempDir dir;
    // A missing file counts as an empty document, and reading does not create it.
    const auto missing = read_conf(dir / "ovu.conf");
    EXPECT_TRUE(missing.sections().empty());
    EXPECT_FALSE(fs::exists(dir / "ovu.conf"));
    save_conf(missing, dir / "empty.conf");
    EXPECT_EQ(read_file(dir / "empty.conf"), "");
    EXPECT_TRUE(read_conf(dir / "empty.conf").sections().empty());

    fs::create_directory(dir / "folder.conf");
    EXPECT_THROW(read_conf(dir / "folder.conf"), FileError);
    // A file whose reading fails part-way is an error, not an empty document a save writes back.
    EXPECT_THROW(read_conf("/proc/self/mem"), FileError);
    write_file(dir / "bad.conf", "no header = 1\n");
    EXPECT_THROW(read_conf(dir / "bad.conf"), FormatError);
    if (!running_as_root()) {
        write_file(dir / "locked.conf", "[A]\n");
        fs::permissions(dir / "locked.conf", fs::perms::none);
        EXPECT_THROW(read_conf(dir / "locked.conf"), FileError);
        // Behind a folder we may not enter, the file may well exist: no silent empty document.
        fs::create_directory(dir / "closed");
        write_file(dir / "closed/ovu.conf", "[A]\n");
        fs::permissions(dir / "closed", fs::perms::none);
        EXPECT_THROW(read_conf(dir / "closed/ovu.conf"), FileError);
        // Without its permissions back, the folder could not be entered to delete what it holds.
        fs::permissions(dir / "closed", fs::perms::owner_all);
    }
}

TEST(SettingsFiles, SaveReplacesTheFileWholeAndKeepsItOnFailure) {
    TempDir dir;
    const fs::path file = dir / "ovu.conf";
    write_file(file, "[Old]\r\n\r\n");
    // The mode is given explicitly so that the check after the save does not depend on the umask.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    save_conf(parse("[New]\nk = v\n"), file);
    EXPECT_EQ(read_file(file), crlf("[New]\nk = v\n\n"));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A single directory entry means that the save left no helper file next to the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // Missing parent folders are an error and are not created.
    EXPECT_THROW(save_conf(parse("[X]\n"), dir / "no/such/folder.conf"), FileError);
    fs::create_directory(dir / "dir.conf");
    EXPECT_THROW(save_conf(parse("[X]\n"), dir / "dir.conf"), FileError);
    if (!running_as_root()) {
        // The save respects a read-only target, although replacing a file by a rename would need
        // write permission on the folder alone. The old content must survive the refusal.
        fs::permissions(file, fs::perms::owner_read);
        EXPECT_THROW(save_conf(parse("[X]\n"), file), FileError);
        EXPECT_EQ(read_file(file), crlf("[New]\nk = v\n\n"));
    }
}

TEST(SettingsFiles, DefaultPathsAreInTheProgramFolder) {
    TempDir dir;
    // The program folder is shared by the whole process. It decides where save_conf, read_conf and
    // reset_systems_conf look when no path is given, so the last line of the test sets it back for
    // the tests that follow.
    helpers::consts::init(dir.path());
    save_conf(parse("[A]\n"));
    EXPECT_TRUE(fs::exists(dir / "ovu.conf"));
    EXPECT_TRUE(read_conf().has_section("A"));
    // Remembered addresses go with the reset.
    write_file(dir / "systems.conf",
               "[Countries]\r\n4 = XX\r\n\r\n[Cached]\r\n10.0.4.7 = SI_7\r\n\r\n");
    EXPECT_EQ(reset_systems_conf(), default_countries());
    EXPECT_EQ(read_file(dir / "systems.conf"),
              read_file(ovu_test::data_dir() / "conf/systems.conf"));
    helpers::consts::init(ovu_test::build_dir());
}

TEST(SettingsFiles, AddDefaultTags) {
    SettingsDocument doc;
    add_default_tags(doc, {});
    EXPECT_EQ(doc.write_string(), crlf("[Tags]\n\n"));
    // With a Tags section already present the call throws, and the tag it was given is not added.
    EXPECT_THROW(add_default_tags(doc, {{"wim-ts", true}}), FormatError);
    EXPECT_TRUE(doc.section("Tags").items().empty());
}

TEST(SettingsFiles, TagFlagsFollowTheWordsAndKeepTimeAndLaneShown) {
    LogCapture log;
    const auto doc =
        parse("[Tags]\nwim-ts = off\na = Yes\nb = TRUE\nc = 1\nd = maybe\ne =\nf\ng = no\n");
    // wim-ts is on although the file says off, and wim-lane is added at the end although the file
    // lacks it. The other tags follow their words, and whatever is not a known word becomes off.
    EXPECT_EQ(tag_flags(doc), (TagTable{{"wim-ts", true},
                                        {"a", true},
                                        {"b", true},
                                        {"c", true},
                                        {"d", false},
                                        {"e", false},
                                        {"f", false},
                                        {"g", false},
                                        {"wim-lane", true}}));
    // "g = no" is a valid word, so it is off without a warning, unlike d, e and f.
    EXPECT_EQ(log.text(),
              "WARNING Tag d in ovu.conf had invalid value. Setting to off.\n"
              "WARNING Tag e in ovu.conf had invalid value. Setting to off.\n"
              "WARNING Tag f in ovu.conf had invalid value. Setting to off.\n");
    EXPECT_THROW(tag_flags(parse("[Other]\n")), MissingError);
}

// ---------------------------------------------------------------- start-up

TEST(SettingsStartup, FirstStartWritesBothFilesWithTheirDefaults) {
    TempDir dir;
    Answers answers;
    LogCapture log;
    const auto ovu = start_ovu_conf(answers.ask(), default_tags(), dir / "ovu.conf");
    const auto countries =
        start_systems_conf(ovu.country_warning, answers.ask(), dir / "systems.conf");
    EXPECT_EQ(read_file(dir / "ovu.conf"), read_file(ovu_test::data_dir() / "conf/ovu.conf"));
    EXPECT_EQ(read_file(dir / "systems.conf"),
              read_file(ovu_test::data_dir() / "conf/systems.conf"));
    // Creating the files must neither ask nor log anything.
    EXPECT_TRUE(answers.captions.empty());
    EXPECT_EQ(log.text(), "");

    EXPECT_TRUE(ovu.created);
    EXPECT_EQ(ovu.update_channel, "stable");
    EXPECT_FALSE(ovu.default_ip);
    EXPECT_FALSE(ovu.camera_warning);
    EXPECT_EQ(ovu.tags, default_tags());
    EXPECT_EQ(ovu.multi.size(), 6u);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(ovu.units);
    EXPECT_EQ(ovu.units->front(), (std::pair<std::string, Value>{"distance", "m"}));
    EXPECT_EQ(countries, default_countries());
    EXPECT_EQ(countries.size(), 25u);
}

TEST(SettingsStartup, NonDefaultCamerasAreResetUnlessTheUserKeepsThem) {
    const std::string defaults = read_file(ovu_test::data_dir() / "conf/ovu.conf");
    // Builds both the starting file and the expected one from the shipped defaults. The replaced
    // camera entry is 21 characters long, and the flag goes in after the first line end, so it
    // becomes the second line of the file.
    auto file_text = [&](bool flag, bool changed) {
        std::string text = defaults;
        if (changed) text.replace(text.find("tecdetect = hide_open"), 21, "tecdetect = hide_lanes");
        if (flag) text.replace(text.find("\r\n"), 2, "\r\nenable_camera_warning\r\n");
        return text;
    };
    struct Case {
        bool flag;
        std::vector<bool> replies;
        bool reset;
    };
    // Without the flag a changed section is reset and no question is asked. With it the user
    // decides: No keeps the section and Yes resets it.
    for (const Case& c :
         {Case{false, {}, true}, Case{true, {false}, false}, Case{true, {true}, true}}) {
        TempDir dir;
        write_file(dir / "ovu.conf", file_text(c.flag, true));
        Answers answers{c.replies, {}};
        LogCapture log;
        const auto start = start_ovu_conf(answers.ask(), default_tags(), dir / "ovu.conf");
        EXPECT_EQ(start.camera_warning, c.flag);
        EXPECT_EQ(answers.captions, c.flag ? std::vector<std::string>{"Camera mismatch"}
                                           : std::vector<std::string>{});
        // A reset replaces the section in its place and changes nothing else.
        EXPECT_EQ(read_file(dir / "ovu.conf"), file_text(c.flag, !c.reset));
        // The difference is logged in all three cases, the reset just where it took place.
        EXPECT_EQ(log.text(), c.reset ? "INFO Cameras section in ovu.conf is non-default.\n"
                                        "INFO Cameras section in ovu.conf has been reset.\n"
                                      : "INFO Cameras section in ovu.conf is non-default.\n");
    }
}

TEST(SettingsStartup, DefaultCamerasInAnotherOrderAndAMissingSection) {
    TempDir dir;
    write_file(dir / "ovu.conf",
               "[Cameras]\ntecdetect = hide_open\ndefault = hide_open,hide_lanes\n"
               "mobotix = hide_cred,def_type_1,def_port_80\n"
               "ffgroup = hide_open,dis_lanes,dis_storyb,dis_storya,dis_interval\n"
               "axis = hide_open,def_type_1\n"
               "arh = hide_conn,hide_cred,dis_storyb,dis_storya,dis_interval,hide_open\n"
               "[Tags]\nwim-ts = on\n");
    const std::string before = read_file(dir / "ovu.conf");
    Answers answers;
    LogCapture log;
    const auto start = start_ovu_conf(answers.ask(), default_tags(), dir / "ovu.conf");
    // The file has bare line feeds, and a save would have turned them into CR LF, so equal bytes
    // show that nothing was written.
    EXPECT_EQ(read_file(dir / "ovu.conf"), before);
    EXPECT_EQ(log.text(), "");
    // No General, Multi or Units: their keys are simply absent.
    EXPECT_FALSE(start.update_channel);
    EXPECT_TRUE(start.multi.empty());
    EXPECT_FALSE(start.units);

    write_file(dir / "ovu.conf", "[General]\ndefault_ip = 10.0.4.7\n[Tags]\n");
    // A missing Cameras section is filled in without a question: answers is empty, and asking
    // would throw.
    start_ovu_conf(answers.ask(), default_tags(), dir / "ovu.conf");
    const auto doc = read_conf(dir / "ovu.conf");
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"General", "Tags", "Cameras"}));
    EXPECT_TRUE(doc.section("Cameras").equals(camera_table()));
}

TEST(SettingsStartup, OldLayoutIsBroughtUpToDate) {
    TempDir dir;
    write_file(dir / "ovu.conf",
               "[General]\nupdate_channel = testing\n[WiM]\nold = 1\n[Multi]\nacws = 8\nads = 7\n"
               "[ANPR]\nlp = 1\n[Units]\nweight = t\n");
    Answers answers;
    const auto start = start_ovu_conf(answers.ask(), default_tags(), dir / "ovu.conf");
    const auto doc = read_conf(dir / "ovu.conf");
    // WiM and ANPR are dropped, General, Multi and Units keep their order, and the missing Cameras
    // and Tags are added at the end.
    EXPECT_EQ(doc.sections(),
              (std::vector<std::string>{"General", "Multi", "Units", "Cameras", "Tags"}));
    // Old Multi keys gain the "wim-" prefix and keep their counts, so "acws = 8" becomes "wim-acws
    // = 8".
    EXPECT_EQ(doc.section("Multi").items(), (Table{{"wim-acws", "8"}, {"wim-ads", "7"}}));
    EXPECT_EQ(doc.section("Tags").keys().size(), 37u);
    EXPECT_EQ(start.multi, (Table{{"wim-acws", "8"}, {"wim-ads", "7"}}));
    EXPECT_EQ(start.tags, default_tags());
    EXPECT_EQ(start.update_channel, "testing");
    EXPECT_EQ(start.units, (Table{{"weight", "t"}}));
}

// A Multi section whose keys already carry their group, in a file that lost its Tags, keeps its
// counts under the same keys: a doubled prefix would hide every numbered column from then on.
TEST(SettingsStartup, OldLayoutKeysThatCarryTheirPrefixKeepIt) {
    TempDir dir;
    write_file(dir / "ovu.conf", "[General]\n[Multi]\nwim-acws = 8\nads = 7\nwim-temps = 3\n");
    Answers answers;
    const auto start = start_ovu_conf(answers.ask(), default_tags(), dir / "ovu.conf");
    // The prefix is decided for each key separately: "ads" gains it, while its two neighbours
    // already have it and stay as they are.
    const Table expected{{"wim-acws", "8"}, {"wim-ads", "7"}, {"wim-temps", "3"}};
    EXPECT_EQ(start.multi, expected);
    EXPECT_EQ(read_conf(dir / "ovu.conf").section("Multi").items(), expected);
    EXPECT_EQ(read_file(dir / "ovu.conf").find("wim-wim-"), std::string::npos);
    EXPECT_EQ(start.tags, default_tags());
}

TEST(SettingsStartup, SystemsConfChecks) {
    const std::string defaults = read_file(ovu_test::data_dir() / "conf/systems.conf");
    // The same countries as the defaults, with "4 = SI" moved behind "150 = AU", plus one cached
    // address. Each text replaced here is exactly 8 characters long, counting CR LF in the first.
    std::string reordered = defaults;
    reordered.replace(reordered.find("4 = SI\r\n"), 8, "");
    reordered.replace(reordered.find("[Cached]"), 8, "[Cached]\r\n10.0.4.7 = SI_7");
    reordered.replace(reordered.find("150 = AU"), 8, "150 = AU\r\n4 = SI");
    std::string changed = reordered;
    changed.replace(changed.find("150 = AU"), 8, "150 = NZ");
    // What a reset should leave: the countries in their default order, with the cached address
    // kept.
    const std::string changed_reset = [&] {
        std::string t = defaults;
        return t.replace(t.find("[Cached]"), 8, "[Cached]\r\n10.0.4.7 = SI_7");
    }();

    struct Case {
        std::string name;
        std::string file;
        bool flag;
        std::vector<bool> replies;
        std::string file_after;
        std::size_t countries;  // entries of the returned table
    };
    // Another order is no difference. A changed table is reset silently without the flag and after
    // a Yes with it. A file without Cached leads to a question even when the flag is off, and No
    // then leaves the file alone and returns an empty table.
    const std::vector<Case> cases = {
        {"default in another order", reordered, true, {}, reordered, 25},
        {"changed, no flag", changed, false, {}, changed_reset, 25},
        {"changed, flag, No", changed, true, {false}, changed, 25},
        {"changed, flag, Yes", changed, true, {true}, changed_reset, 25},
        {"no Cached, No",
         "[Countries]\r\n4 = SI\r\n",
         false,
         {false},
         "[Countries]\r\n4 = SI\r\n",
         0},
        {"no Cached, Yes", "[Countries]\r\n4 = SI\r\n", false, {true}, defaults, 25},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir / "systems.conf", c.file);
        Answers answers{c.replies, {}};
        const auto table = start_systems_conf(c.flag, answers.ask(), dir / "systems.conf");
        EXPECT_EQ(read_file(dir / "systems.conf"), c.file_after) << c.name;
        EXPECT_EQ(table.size(), c.countries) << c.name;
        // Together with the throw on an unscripted question, this proves that exactly the expected
        // number was asked.
        EXPECT_TRUE(answers.replies.empty()) << c.name;
        // The size is 25 either way, so the kept entry is looked for by its value.
        if (c.name == "changed, flag, No") {
            EXPECT_THAT(table, testing::Contains(std::pair<std::string, std::string>{"150", "NZ"}));
        }
    }

    TempDir dir;
    // The two keys differ only in case, which makes them duplicates because systems.conf is read
    // with folded keys.
    write_file(dir / "systems.conf", "[Countries]\nAb = 1\naB = 2\n[Cached]\n");
    Answers none;
    EXPECT_THROW(start_systems_conf(false, none.ask(), dir / "systems.conf"), FormatError);
}
