// Configuration-set files and folders: the written layout, reading back with the merge over
// DEFAULT, and the ConfError sentences.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/test_paths.h"
#include "vorpel_helpers/exceptions.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace fs = std::filesystem;
namespace i_conf = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;
namespace vlog = vorpel_helpers::log;
using ovu_test::read_file;
using ovu_test::TempDir;
using ovu_test::write_file;
using toml::Array;
using toml::Table;
using toml::Value;
using vorpel_helpers::exceptions::ConfError;

namespace {

// Handler created with the ERROR level. It stores the plain message of each record, so tests do
// not depend on how a log line is laid out.
class ErrorLines : public vlog::Handler {
  public:
    ErrorLines() : vlog::Handler(vlog::ERROR) {}
    std::vector<std::string> messages;

  protected:
    void emit(const std::string&, const vlog::Record& record) override {
        messages.push_back(record.message);
    }
};

// Collects the main log's error lines for the life of the object.
class ErrorCapture {
  public:
    // lines_ is created by its member initialiser before this body runs, so the logger receives a
    // finished handler and shares ownership of it.
    ErrorCapture() { vlog::get_logger().add_handler(lines_); }
    // Runs also when a failed ASSERT returns from the test early, so the shared main log never
    // keeps a handler from a finished test.
    ~ErrorCapture() { vlog::get_logger().remove_handler(lines_); }
    const std::vector<std::string>& messages() const { return lines_->messages; }

  private:
    std::shared_ptr<ErrorLines> lines_ = std::make_shared<ErrorLines>();
};

// Returns the error's text, so that a test can compare it like any string. If nothing is thrown,
// the placeholder fails the comparison in readable form. Exceptions of other types pass through
// and fail the test.
std::string conf_error(const std::function<void()>& action) {
    try {
        action();
    } catch (const ConfError& e) {
        return e.what();
    }
    return "(no ConfError)";
}

Table table(std::initializer_list<std::pair<std::string, Value>> entries, bool is_inline = false) {
    return Table(entries, is_inline);
}

// A module that covers the cases of the redundancy rule: picture_type equals its DEFAULT value and
// is removable, port and rotating_log differ from theirs, and label and offset have no counterpart
// in DEFAULT. Each call builds a fresh document, which matters because writing changes it.
i_conf::TOMLDocument camera_doc() {
    auto doc = i_conf::init_toml("generic",
                                 table({{"log_level", 30},
                                        {"max_time_diff", 0.2},
                                        {"picture_type", "overview"},
                                        {"port", 80},
                                        {"rotating_log", false}}),
                                 "undefined");
    doc.append("cam1", table({{"label", "Entry"},
                              {"offset", table({{"1", Array{0, 2}}})},
                              {"picture_type", "overview"},
                              {"port", 8080},
                              {"rotating_log", true}}));
    return doc;
}

}  // namespace

TEST(ConfFiles, WritesTheLayoutAndRemovesRedundantKeys) {
    TempDir dir;
    auto doc = camera_doc();
    const auto path = dir / "deep/folder/camera.toml";
    // The folders deep/folder do not exist yet, so the call has to create them.
    i_conf::write_conf(doc, path);
    // Each section ends with a blank line, the last one included. The offset mapping is written as
    // the dotted key offset.1 and not as a section of its own. picture_type is missing from cam1
    // because DEFAULT already says the same.
    EXPECT_EQ(read_file(path),
              "[GLOBAL]\nsite_name = \"generic\"\ndevice_id = \"undefined\"\n\n"
              "[DEFAULT]\nlog_level = 30\nmax_time_diff = 0.2\npicture_type = \"overview\"\n"
              "port = 80\nrotating_log = false\n\n"
              "[cam1]\nlabel = \"Entry\"\noffset.1 = [0, 2]\nport = 8080\nrotating_log = true\n\n");
    // The redundant key is taken out of the caller's document too, not just out of the text.
    EXPECT_FALSE(doc.at("cam1").as_table().contains("picture_type"));
    // The folder must hold the written file and nothing else, so a helper file left behind by the
    // write would show here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "deep/folder"), fs::directory_iterator()),
              1);

    // Read back, the module table is whole again and the offset is a mapping.
    const auto back = i_conf::read_conf(path);
    const auto& cam1 = back.at("cam1").as_table();
    // Merging starts from DEFAULT: its keys come first in their own order, then those only the
    // module has. port therefore stands in DEFAULT's place but carries the module's 8080, and the
    // removed picture_type is back.
    EXPECT_EQ(cam1.keys(), (std::vector<std::string>{"log_level", "max_time_diff", "picture_type",
                                                     "port", "rotating_log", "label", "offset"}));
    EXPECT_EQ(cam1.at("offset"), Value(table({{"1", Array{0, 2}}})));
    EXPECT_EQ(cam1.at("port"), Value(8080));

    auto bare = i_conf::init_toml("s", {}, "dev");
    // An empty DEFAULT table still gets its header.
    i_conf::write_conf(bare, dir / "bare.toml");
    EXPECT_EQ(read_file(dir / "bare.toml"),
              "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"dev\"\n\n[DEFAULT]\n\n");
}

TEST(ConfFiles, ValueFormsReadBackAsTheSameValues) {
    // Each value is paired with its exact text. Strings standing alone are double-quoted with
    // escapes. Inside arrays they are single-quoted, where TOML knows no escapes, so the backslash
    // of C:\x stays single; an apostrophe forces double quotes. The float 5.0 keeps its point,
    // without which it would read back as an integer.
    const struct {
        Value value;
        std::string form;
    } cases[] = {
        {true, "true"},
        {1, "1"},
        {-31, "-31"},
        {5.0, "5.0"},
        {0.00001, "1e-05"},
        {1e16, "1e+16"},
        {"plain", "\"plain\""},
        {"C:\\new\\dir", "\"C:\\\\new\\\\dir\""},
        {"say \"hi\"\nthere", "\"say \\\"hi\\\"\\nthere\""},
        {"Grüße", "\"Grüße\""},
        {Array{"out1", "aggr1"}, "['out1', 'aggr1']"},
        {Array{"it's"}, "[\"it's\"]"},
        {Array{"C:\\x"}, "['C:\\x']"},
        {Array{true, false}, "[true, false]"},
        {Array{1, 2.5, Array{3}}, "[1, 2.5, [3]]"},
        {Array{}, "[]"},
    };
    for (const auto& c : cases) {
        const std::string line = i_conf::generate_line("k", c.value);
        EXPECT_EQ(line, "k = " + c.form + "\n");
        // The text must also parse back to the original value, so a form that looks right but
        // changes type or content fails here.
        EXPECT_EQ(toml::parse(line).at("k"), c.value) << line;
    }
    // An integer written in hexadecimal comes out in decimal.
    EXPECT_EQ(i_conf::generate_line("k", toml::parse("k = 0x1F").at("k")), "k = 31\n");
}

TEST(ConfFiles, MappingsAndEntriesOutsideTables) {
    TempDir dir;
    ErrorCapture errors;
    i_conf::TOMLDocument doc;
    // A plain value at the top level belongs to no section. It is left out of the file and
    // reported in the main log, while the rest is still written.
    doc.append("stray", 5);
    doc.append("m", table({{"flags", table({{"on", true}, {"deep", table({{"x", 1}})}}, true)},
                           {"empty", Table()},
                           {"b", false}}));
    i_conf::write_conf(doc, dir / "m.toml");
    const std::string text = read_file(dir / "m.toml");
    // The first mapping level becomes dotted keys and a mapping inside it an inline table. An
    // empty mapping has no key to dot, so it is written as {} and does not get lost.
    EXPECT_EQ(text, "[m]\nflags.on = true\nflags.deep = { x = 1 }\nempty = {}\nb = false\n\n");
    const auto back = i_conf::read_conf(dir / "m.toml");
    // Equality holds because there is no DEFAULT section here to merge into m.
    EXPECT_EQ(back.at("m"), doc.at("m"));
    EXPECT_FALSE(back.contains("stray"));
    // Has to be the fatal form, because the next line reads the first message.
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_NE(errors.messages()[0].find("stray"), std::string::npos);

    i_conf::TOMLDocument none;
    none.append("x", 1);
    i_conf::write_conf(none, dir / "none.toml");
    // With nothing but a stray value the file is still created, but empty.
    EXPECT_EQ(read_file(dir / "none.toml"), "");
}

TEST(ConfFiles, TextThatDoesNotParseBackIsAConfError) {
    TempDir dir;
    i_conf::TOMLDocument doc;
    // The bytes ff and fe never occur in UTF-8, which TOML text must be, so the generated text
    // cannot be parsed back.
    doc.append("t", table({{"bad", std::string("\xff\xfe")}, {"passw", "secret"}}));
    write_file(dir / "t.toml", "old");
    const std::string message = conf_error([&] { i_conf::write_conf(doc, dir / "t.toml"); });
    // The message quotes the text, but never a password.
    const std::string head =
        "Could not convert\n:[t]\nbad = \"\xff\xfe\"\npassw = \"***\"\n\n\nto TOML format: ";
    // Everything after this head is the parser's own explanation, so it is left unchecked apart
    // from the closing full stop.
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
    EXPECT_EQ(message.back(), '.');
    // The text is checked before the target is touched, so a failed write leaves the old file as
    // it was.
    EXPECT_EQ(read_file(dir / "t.toml"), "old");
}

TEST(ConfFiles, ReadErrorsAreConfErrorSentences) {
    TempDir dir;
    const struct {
        const char* name;
        const char* text;
        std::string expected_start;
    } cases[] = {
        {"syntax.toml", "[a]\nx = @\n",
         (dir / "syntax.toml").string() + " contains a syntax error: "},
        {"dup.toml", "[a]\nx = 1\n[a]\ny = 2\n",
         (dir / "dup.toml").string() + " contains the same key multiple times. Remove one: "},
        {"dupkey.toml", "[a]\nx = 1\nx = 2\n",
         (dir / "dupkey.toml").string() + " contains the same key multiple times. Remove one: "},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.text);
        const std::string message = conf_error([&] { i_conf::read_conf(dir / c.name); });
        EXPECT_EQ(message.substr(0, c.expected_start.size()), c.expected_start) << message;
        EXPECT_EQ(message.back(), '.') << message;
    }
    const std::string invalid =
        " is invalid. All keys need to be under a section! Report this error to application "
        "maintainer for more information.";
    // Three ways to be outside a section: a plain key, an inline table at the top level and an
    // array of tables. The inline table shows that being a table is not enough. Unlike the other
    // sentences, this one names the file without its folder.
    for (const char* text : {"x = 1\n[a]\n", "t = { a = 1 }\n", "[[arr]]\na = 1\n"}) {
        write_file(dir / "inv.toml", text);
        EXPECT_EQ(conf_error([&] { i_conf::read_conf(dir / "inv.toml"); }),
                  "Conf inv.toml" + invalid)
            << text;
    }
    EXPECT_EQ(conf_error([&] { i_conf::read_conf(dir / "gone.toml"); }),
              (dir / "gone.toml").string() + " is missing!");
    write_file(dir / "end.toml", "[a]\nx = [1,\n");
    // Text that ends inside an open array is expected as toml::ParseError, not as a ConfError
    // sentence.
    EXPECT_THROW(i_conf::read_conf(dir / "end.toml"), toml::ParseError);
    // A name that exists but is no readable file is the platform's error, not an empty document.
    fs::create_directory(dir / "folder.toml");
    EXPECT_THROW(i_conf::read_conf(dir / "folder.toml"), fs::filesystem_error);
    // On Linux this file can be opened but reading from its start fails, so it covers an error
    // that appears after a successful open.
    EXPECT_THROW(i_conf::read_conf("/proc/self/mem"), fs::filesystem_error);
}

TEST(ConfFiles, ReadMergesModuleTablesOverDefault) {
    TempDir dir;
    // The dotted key x.y makes x a table, so it passes the rule that keys stand under a section,
    // although no [x] header is written.
    write_file(dir / "c.toml",
               "x.y = 1\n[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\na = 1\nb = 2\n"
               "[m1]\nb = 3\nc = 4\n[m2]\n");
    const auto doc = i_conf::read_conf(dir / "c.toml");
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"x", "GLOBAL", "DEFAULT", "m1", "m2"}));
    // x counts as a module table and takes a and b from DEFAULT; GLOBAL below is left out of the
    // merge.
    EXPECT_EQ(doc.at("x"), Value(table({{"a", 1}, {"b", 2}, {"y", 1}})));
    EXPECT_EQ(doc.at("GLOBAL"), Value(table({{"site_name", "s"}})));
    EXPECT_EQ(doc.at("m1").as_table().keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(doc.at("m1"), Value(table({{"a", 1}, {"b", 3}, {"c", 4}})));
    // A module without keys of its own reads as a copy of DEFAULT.
    EXPECT_EQ(doc.at("m2"), doc.at("DEFAULT"));

    write_file(dir / "nodefault.toml", "[m]\nk = 1\n");
    EXPECT_EQ(i_conf::read_conf(dir / "nodefault.toml").at("m"), Value(table({{"k", 1}})));
    write_file(dir / "crlf.toml", "[DEFAULT]\r\na = 1\r\n[m]\r\nb = \"x\"\r\n");
    // Windows line ends must not leave a carriage return in a value or key.
    EXPECT_EQ(i_conf::read_conf(dir / "crlf.toml").at("m"), Value(table({{"a", 1}, {"b", "x"}})));
    write_file(dir / "empty.toml", "");
    // An empty file is a valid, empty document; a missing one is an error, as the test above
    // shows.
    EXPECT_TRUE(i_conf::read_conf(dir / "empty.toml").empty());
}

TEST(ConfFiles, FolderReadingChoosesDocumentsByStem) {
    TempDir dir;
    // The names global and Global differ just in case, so this needs a file system that keeps them
    // apart.
    for (const char* name : {"global", "downstream", "camera", "Global"}) {
        write_file(dir / (std::string(name) + ".toml"), "[DEFAULT]\n");
    }
    write_file(dir / "notes.txt", "x");
    fs::create_directory(dir / "sub");
    write_file(dir / "sub/inner.toml", "[DEFAULT]\n");

    const auto names = [](const i_conf::ConfSet& set) {
        std::vector<std::string> out;
        for (const auto& [name, doc] : set) out.push_back(name);
        return out;
    };
    using Names = std::vector<std::string>;
    // By default global and downstream are left out. The match is exact, so Global is read like an
    // ordinary document. Neither the text file nor the subfolder's document shows up. Names are
    // sorted by character code, which puts capitals first.
    EXPECT_EQ(names(i_conf::read_confs(dir.path())), (Names{"Global", "camera"}));
    EXPECT_EQ(names(i_conf::read_confs(dir.path(), true, true, true)),
              (Names{"Global", "camera", "downstream", "global"}));
    EXPECT_EQ(names(i_conf::read_confs(dir.path(), false, false, false)), Names{});
    // A missing folder gives an empty set. The link below, which points to itself, cannot be
    // resolved, and that is an error, not absence.
    EXPECT_EQ(names(i_conf::read_confs(dir / "missing")), Names{});
    fs::create_symlink(dir / "loop", dir / "loop");
    EXPECT_THROW(i_conf::read_confs(dir / "loop"), fs::filesystem_error);
}

TEST(ConfFiles, FolderWritingKeepsOtherFiles) {
    TempDir dir;
    const auto folder = dir / "confs";
    i_conf::ConfSet empty;
    // Even an empty set creates the folder.
    i_conf::write_confs(empty, folder);
    EXPECT_TRUE(fs::is_directory(folder));

    write_file(folder / "other.toml", "[DEFAULT]\nz = 1\n");
    write_file(folder / "global.toml", "stale");
    i_conf::ConfSet set;
    set.emplace_back("global", i_conf::init_toml("s", table({{"auto_update", true}}), "d"));
    set.emplace_back("camera", camera_doc());
    // Replaces the stale global.toml, adds camera.toml and leaves other.toml, which the set does
    // not name, in place.
    i_conf::write_confs(set, folder);
    EXPECT_EQ(
        read_file(folder / "global.toml"),
        "[GLOBAL]\nsite_name = \"s\"\ndevice_id = \"d\"\n\n[DEFAULT]\nauto_update = true\n\n");
    const auto back = i_conf::read_confs(folder, true, true, true);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].first, "global");
    EXPECT_EQ(back[2].first, "other");
    // Writing a set removes redundant keys from its documents in memory too, as write_conf does
    // for a single one.
    EXPECT_FALSE(set[1].second.at("cam1").as_table().contains("picture_type"));
}

TEST(ConfFiles, RunningFromTheWorkingFolder) {
    TempDir dir;
    ovu_test::ScopedCwd cwd(dir.path());
    i_conf::ConfSet set;
    set.emplace_back("papago", i_conf::init_toml("s", {}, "d"));
    // Without a folder argument the set goes to confs under the working folder.
    i_conf::write_confs(set);
    EXPECT_TRUE(fs::exists(dir / "confs/papago.toml"));
    auto doc = i_conf::init_toml("s", {}, "d");
    // A bare file name has no folder part, so the step that creates missing folders has to cope
    // with an empty path.
    i_conf::write_conf(doc, "plain.toml");
    EXPECT_EQ(i_conf::read_conf("plain.toml").keys(),
              (std::vector<std::string>{"GLOBAL", "DEFAULT"}));
}
