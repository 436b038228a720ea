/*
 * Checks the conversion between a set of TOML documents and a zip archive, in memory and on disk,
 * along with the edits made to a set before it is saved. Written sets go through archive_bytes and
 * are looked at twice: by inspect, which asks libzip directly, and by the helpers' own reader.
 * Reader tests start from raw_archive, which packs arbitrary names and bytes without checking them
 * as documents. The save_to_ext and template tests change a ConfSet in place and then index it by
 * position, so the order of the emplace_back calls matters. The last test forks a writer and kills
 * it to see what is left on disk.
 */
#include "helpers/conf_archive.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "support/test_paths.h"
#include "vorpel_helpers/toml/document.h"

namespace ca = helpers::conf_archive;
namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;

namespace {

icm::TOMLDocument doc(std::string_view text) { return icm::deserialize_conf(text); }

std::vector<std::string> conf_names(const icm::ConfSet& set) {
    std::vector<std::string> out;
    for (const auto& [name, document] : set) out.push_back(name);
    return out;
}

// An archive of raw entries, as another program may have made it.
std::string raw_archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<ca::Entry> list;
    for (const auto& [name, bytes] : entries) list.push_back({name, bytes});
    return ca::archive_bytes(list, 1'700'000'000);
}

// Owns copies of the name and the content, since the name pointer that zip_stat_index fills in
// belongs to the archive and is gone once the archive is discarded.
struct EntryInfo {
    std::string name;
    zip_uint16_t method;
    time_t mtime;
    std::string bytes;
};

// Reads the entries through libzip alone, so an error shared by the helpers' writer and reader
// would still show up.
std::vector<EntryInfo> inspect(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from bytes and will not free
    // it, so bytes has to outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // Once opened, the archive owns the source, so there is no separate zip_source_free;
    // zip_discard releases both.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // An ASSERT cannot be used here, as it returns without a value and this function returns a
    // vector.
    EXPECT_NE(archive, nullptr);
    std::vector<EntryInfo> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // stat.size is the uncompressed size, so the buffer fits the content whatever the
        // compression method.
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        out.push_back({stat.name, stat.comp_method, stat.mtime, content});
    }
    zip_discard(archive);
    return out;
}

TEST(ConfArchiveWrite, AnArchiveWithoutEntriesReadsBackEmpty) {
    const std::string bytes = ca::archive_bytes({}, 1'700'000'000);
    // 22 bytes is a zip end record without a comment, which is all that an archive without entries
    // holds.
    EXPECT_EQ(bytes.size(), 22u);
    const auto read = ca::read_archive_bytes(bytes);
    EXPECT_TRUE(read.documents.empty());
    EXPECT_TRUE(read.skipped.empty());
}

}  // namespace

// The conf name is the part before the first dot, with its case kept: "picture.old.toml" gives
// "picture". The ".toml" ending is matched with case, so "camera.TOML" gives nothing, and neither
// does a name with a folder, a space or an empty stem.
TEST(ConfArchiveNames, EntryNamesGiveConfNamesOrNothing) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"global.toml", "global"},       {"Global.toml", "Global"},
        {"picture.old.toml", "picture"}, {"output_client.toml", "output_client"},
        {"my-mod.toml", "my-mod"},       {"camera.TOML", std::nullopt},
        {"set/", std::nullopt},          {"set/global.toml", std::nullopt},
        {"../x.toml", std::nullopt},     {"readme.txt", std::nullopt},
        {".toml", std::nullopt},         {"a b.toml", std::nullopt},
        {"x.toml.", std::nullopt},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(ca::conf_name_of_entry(entry), expected) << entry;
}

// The decision rests on the last path component. In "/d.zip/a" the ".zip" belongs to the folder,
// so the suffix is added, and ".zip" alone counts as a name without a suffix and becomes
// ".zip.zip".
TEST(ConfArchiveNames, ArchivePathAppendsZipUnlessTheSuffixIsExactlyZip) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a", "a.zip"},           {"a.zip", "a.zip"},           {"a.ZIP", "a.ZIP.zip"},
        {"a.toml", "a.toml.zip"}, {"/d.zip/a", "/d.zip/a.zip"}, {".zip", ".zip.zip"},
    };
    for (const auto& [chosen, path] : cases) EXPECT_EQ(ca::archive_path(chosen), path) << chosen;
    // The suffix comes back with its dot and its case unchanged, and a dot in a folder name does
    // not count.
    EXPECT_EQ(ca::suffix("C:/x/site.xml"), ".xml");
    EXPECT_EQ(ca::suffix("site.XML"), ".XML");
    EXPECT_EQ(ca::suffix("dir.xml/site"), "");
}

// The three names are deliberately not in alphabetical order, so a writer that sorted its entries
// would fail here.
TEST(ConfArchiveWrite, EntriesInSetOrderStoredWithTimeAndCrLf) {
    icm::ConfSet set;
    set.emplace_back("global", doc("[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\nlog_level = 20\n"));
    set.emplace_back("downstream", doc("[DEFAULT]\n"));
    set.emplace_back("acquisition", doc("[DEFAULT]\n[rcv1]\ntype = \"zelvo\"\n"));
    const auto entries = inspect(ca::archive_bytes(ca::entries_of(set), 1'700'000'000));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "global.toml");
    EXPECT_EQ(entries[1].name, "downstream.toml");
    EXPECT_EQ(entries[2].name, "acquisition.toml");
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.method, ZIP_CM_STORE) << entry.name;
        // DOS times have a two-second grain and are local; the day is what can be checked.
        EXPECT_LT(std::abs(static_cast<long>(entry.mtime) - 1'700'000'000L), 24L * 3600L);
        const auto lf = std::count(entry.bytes.begin(), entry.bytes.end(), '\n');
        const auto cr = std::count(entry.bytes.begin(), entry.bytes.end(), '\r');
        // Without this check an entry with no line ends at all would pass the next comparison as 0
        // == 0.
        EXPECT_GT(lf, 0) << entry.name;
        EXPECT_EQ(lf, cr) << entry.name;
        // Equal counts do not prove that the characters stand in pairs: "\n\r" has one of each.
        // Stripping and rebuilding the line ends changes such a text, so this check catches it.
        EXPECT_EQ(entry.bytes, ca::to_crlf(ca::strip_cr(entry.bytes))) << entry.name;
    }
    EXPECT_EQ(entries[0].bytes, ca::to_crlf(icm::serialize_conf(set[0].second)));
}

// The values are chosen to be fragile: a non-ASCII letter, and a path whose TOML text is
// "C:\\new". If one backslash were lost on the way, the rest would read as a line feed followed by
// "ew".
TEST(ConfArchiveWrite, WrittenArchiveReadsBackEqual) {
    ovu_test::TempDir dir;
    icm::ConfSet set;
    set.emplace_back("global", doc("[GLOBAL]\nsite_name = \"Žalec\"\n[DEFAULT]\nsites_path = "
                                   "\"C:\\\\new\"\n"));
    set.emplace_back("output", doc("[DEFAULT]\nport = 1\n[out1]\nport = 2\n"));
    ca::write_archive(dir / "a.zip", set);
    const auto read = ca::read_archive(dir / "a.zip");
    EXPECT_TRUE(read.skipped.empty());
    ASSERT_EQ(conf_names(read.documents), conf_names(set));
    // Both sides are compared as plain toml::Table values, by position, which the name check above
    // has already lined up.
    for (std::size_t i = 0; i < set.size(); ++i)
        EXPECT_EQ(static_cast<const toml::Table&>(read.documents[i].second),
                  static_cast<const toml::Table&>(set[i].second));
}

// "picture.toml" and "picture.old.toml" both reduce to "picture". The later content wins but stays
// at index 0, where the first one stood, so the result is picture, global with the table p2 and
// without p1. Names without the exact ".toml" suffix are listed as skipped, the others that give
// no conf name as refused with a reason.
TEST(ConfArchiveRead, SkipsNonDocumentsAndLaterDuplicatesTakeTheEarlierPlace) {
    const auto read = ca::read_archive_bytes(raw_archive({
        {"picture.toml", "[p1]\nx = 1\n"},
        {"global.toml", "[DEFAULT]\n"},
        {"readme.txt", "hello"},
        {"camera.TOML", "[c]\n"},
        {"set/global.toml", "[DEFAULT]\n"},
        {"picture.old.toml", "[p2]\nx = 2\n"},
        {"my conf.toml", "[m1]\n"},
        {"\xC5\xBE"
         "aga.toml",
         "[m2]\n"},
    }));
    EXPECT_EQ(conf_names(read.documents), (std::vector<std::string>{"picture", "global"}));
    EXPECT_EQ(read.skipped, (std::vector<std::string>{"readme.txt", "camera.TOML"}));
    // A ".toml" entry whose name is no conf name is a document the reading could not take.
    std::vector<std::string> refused;
    for (const auto& [name, reason] : read.refused) {
        refused.push_back(name);
        EXPECT_NE(reason.find(ca::CONF_NAME_RULE), std::string::npos) << reason;
    }
    // The literal is split after \xBE because a hex escape swallows every hex digit that follows
    // it, and the next letter is an "a".
    EXPECT_EQ(refused, (std::vector<std::string>{"set/global.toml", "my conf.toml",
                                                 "\xC5\xBE"
                                                 "aga.toml"}));
    // The message quotes the name without its ".toml" suffix.
    EXPECT_EQ(read.refused[1].second,
              std::string("The document was not read: \"my conf\" is no conf name. ") +
                  ca::CONF_NAME_RULE);
    EXPECT_TRUE(read.documents[0].second.contains("p2"));
    EXPECT_FALSE(read.documents[0].second.contains("p1"));
}

// Carriage returns go before parsing, even inside a string, so "x\ry" is read as "xy". Bytes that
// are valid UTF-8 stay as they are: C5 BE is one letter, not two Latin-1 ones. A lone E9 is not
// valid UTF-8, so it is taken as Latin-1 and comes back as C3 A9.
TEST(ConfArchiveRead, CarriageReturnsDroppedEverywhereAndLatin1Accepted) {
    const auto read = ca::read_archive_bytes(raw_archive({
        {"a.toml", "[m]\r\r\nv = \"x\ry\"\r\n"},
        {"b.toml", std::string("[m]\nv = \"\xC5\xBE\"\n")},  // UTF-8
        {"c.toml", std::string("[m]\nv = \"caf\xE9\"\n")},   // Latin-1
    }));
    ASSERT_EQ(read.documents.size(), 3u);
    auto value = [&](std::size_t i) {
        return read.documents[i].second.at("m").as_table().at("v").as_string();
    };
    EXPECT_EQ(value(0), "xy");
    EXPECT_EQ(value(1), "\xC5\xBE");
    EXPECT_EQ(value(2), "caf\xC3\xA9");
}

TEST(ConfArchiveRead, FaultsAreArchiveErrorsThatSayWhat) {
    EXPECT_THROW(ca::read_archive_bytes("not a zip at all"), ca::ArchiveError);
    EXPECT_TRUE(ca::read_archive_bytes("").documents.empty());  // an empty archive
    ovu_test::TempDir dir;
    EXPECT_THROW(ca::read_archive(dir / "missing.zip"), ca::ArchiveError);
    try {
        ca::read_archive_bytes(raw_archive(
            {{"global.toml", "[DEFAULT]\n"}, {"acquisition.toml", "[a]\nx = 1\ny = = 2\n"}}));
        FAIL() << "non-TOML entry accepted";
    } catch (const ca::EntryError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("acquisition.toml"), std::string::npos) << what;
        EXPECT_NE(what.find("line 3"), std::string::npos) << what;
        EXPECT_NE(what.find("column"), std::string::npos) << what;
    }
}

TEST(ConfArchiveRead, LimitsOnEntrySizeTotalAndCount) {
    // A run of "#" is one TOML comment, so the text itself is valid and its length is the reason
    // for the refusal.
    const std::string big(ca::MAX_ENTRY_BYTES + 1, '#');
    EXPECT_THROW(ca::read_archive_bytes(raw_archive({{"a.toml", big}})), ca::ArchiveError);
    const std::string chunk(ca::MAX_ENTRY_BYTES - 1, '#');
    // Five entries each under the entry limit exceed the limit of the whole, yet the archive
    // itself stays under it only if reading checks the sum: stored, it is larger, so build a
    // deflated one instead.
    std::vector<ca::Entry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back({"e" + std::to_string(i) + ".toml", chunk});
    {
        zip_error_t error;
        zip_error_init(&error);
        // With no initial data, libzip keeps the written archive in memory of its own.
        zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
        // zip_close drops the archive's reference to the source. The extra one taken here keeps
        // the buffer alive for reading afterwards, and zip_source_free below gives it back.
        zip_source_keep(buffer);
        zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
        // The entry sources point into the strings of entries, which libzip reads during
        // zip_close, so entries must not change or go away before that. Without a set method the
        // entries are deflated, which shrinks the runs of "#" to very little.
        for (const auto& entry : entries)
            zip_file_add(archive, entry.name.c_str(),
                         zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0), 0);
        ASSERT_EQ(zip_close(archive), 0);
        zip_source_open(buffer);
        zip_stat_t stat;
        zip_source_stat(buffer, &stat);
        std::string bytes(stat.size, '\0');
        zip_source_read(buffer, bytes.data(), bytes.size());
        zip_source_close(buffer);
        zip_source_free(buffer);
        // Shows that the compressed archive is itself under the total limit, so the error must
        // come from the unpacked sizes.
        ASSERT_LT(bytes.size(), ca::MAX_TOTAL_BYTES);
        EXPECT_THROW(ca::read_archive_bytes(bytes), ca::ArchiveError);
    }
    std::vector<std::pair<std::string, std::string>> many;
    // The <= makes one entry more than allowed, and the entries are empty so that the count is
    // what goes over.
    for (std::uint64_t i = 0; i <= ca::MAX_ENTRIES; ++i)
        many.emplace_back("m" + std::to_string(i) + ".toml", "");
    EXPECT_THROW(ca::read_archive_bytes(raw_archive(many)), ca::ArchiveError);
}

// These names carry no ".toml", so "bad.name" is refused as it stands and not cut at the dot as an
// entry name would be. A child without text still gives a document, an empty one, and keeps its
// place.
TEST(ConfArchiveRead, ChildrenOfAConfsElement) {
    const auto read = ca::read_children(
        {{"global", "[DEFAULT]\nx = 1\r\n"}, {"camera", std::nullopt}, {"bad.name", "[x]\n"}});
    EXPECT_EQ(conf_names(read.documents), (std::vector<std::string>{"global", "camera"}));
    EXPECT_TRUE(read.documents[1].second.empty());
    EXPECT_TRUE(read.skipped.empty());
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(read.refused[0].first, "bad.name");
}

// An existing key wins whatever the number of output modules. Without it, exactly one module
// supplies the value, as "out1" does here, and with none or several the call returns false and
// adds no key.
TEST(ConfArchiveSaveToExt, SetOnlyForExactlyOneOutputModuleAndKeptWhenPresent) {
    struct Case {
        std::string output;  // text of the output document, "-" for none
        std::string global_default;
        bool ok;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"-", "", false, std::nullopt},
        {"[DEFAULT]\n", "", false, std::nullopt},
        {"[DEFAULT]\n[out1]\n", "", true, "out1"},
        {"[DEFAULT]\n[out1]\n[out2]\n", "", false, std::nullopt},
        {"[DEFAULT]\n[out1]\n[out2]\n", "save_to_ext = \"keep\"\n", true, "keep"},
        {"-", "save_to_ext = \"keep\"\n", true, "keep"},
    };
    for (const auto& c : cases) {
        icm::ConfSet set;
        set.emplace_back("global", doc("[GLOBAL]\n[DEFAULT]\n" + c.global_default));
        if (c.output != "-") set.emplace_back("output", doc(c.output));
        EXPECT_EQ(ca::apply_save_to_ext(set), c.ok) << c.output;
        // find gives a null pointer for an absent key, which is mapped to nullopt to match the
        // expected value.
        const auto* value = set[0].second.at("DEFAULT").as_table().find("save_to_ext");
        EXPECT_EQ(value ? std::optional(value->as_string()) : std::nullopt, c.value) << c.output;
    }
    EXPECT_EQ(ca::save_to_ext_message(),
              "Save with exactly one output module or add key \"save_to_ext\" with the name of "
              "the default output module to global.toml");
}

TEST(ConfArchiveTemplate, ReceiveAndAlarmSet) {
    icm::ConfSet set;
    set.emplace_back("global", doc("[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\nlog_level = 20\n"));
    set.emplace_back("downstream", doc("[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\n"));
    // save_original is a built-in rcv key; the recorded DEFAULT holds another value for it,
    // which rcv1 relied on, while rcv2 sets the built-in value itself.
    set.emplace_back("acquisition",
                     doc("[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\nlog_level = "
                         "30\nsave_original = true\nextra = 1\n[rcv1]\ntype = \"zelvo\"\n"
                         "[rcv2]\ntype = \"arh\"\nsave_original = false\n"));
    set.emplace_back("alarm", doc("[GLOBAL]\nsite_name = \"s\"\n[DEFAULT]\nlog_level = 30\n"
                                  "[lrm1]\nlog_level = 30\n"));
    const auto kinds = [](std::string_view name) -> std::optional<std::string> {
        if (name == "acquisition") return "rcv";
        if (name == "alarm") return "lrm";
        return std::nullopt;
    };
    const auto builtin = icm::defaults().at("rcv").as_table();
    // The scenario depends on this being a built-in key; if it were dropped from the defaults, the
    // checks below would prove little.
    ASSERT_TRUE(builtin.contains("save_original"));
    // Must be taken before make_template, which changes the set in place.
    const auto before = icm::_get_module(set[2].second, "rcv1");
    const auto warnings = ca::make_template(set, kinds);

    for (const auto& [name, document] : set) EXPECT_FALSE(document.contains("GLOBAL")) << name;
    const auto& acquisition = set[2].second;
    const auto& merged = acquisition.at("DEFAULT").as_table();
    EXPECT_EQ(merged.keys().front(), "log_level");  // the document's keys come first
    // Built-in values replace the recorded ones in DEFAULT. Since save_original turns from true to
    // false there, rcv1 can keep its true only if the value is written into its own table, which
    // the comparison with before confirms.
    for (const auto& [key, value] : builtin) EXPECT_EQ(merged.at(key), value) << key;
    EXPECT_EQ(merged.at("extra").as_integer(), 1);
    // A module must not repeat a value that DEFAULT already gives it, which is why rcv2 loses its
    // save_original = false.
    for (const auto& module : icm::get_sections(acquisition))
        for (const auto& [key, value] : acquisition.at(module).as_table())
            if (const auto* d = merged.find(key)) {
                EXPECT_FALSE(*d == value) << module << key;
            }
    // Effective values stay.
    const auto after = icm::_get_module(acquisition, "rcv1");
    for (const auto& [key, value] : before) EXPECT_EQ(after.at(key), value) << key;
    EXPECT_FALSE(acquisition.at("rcv2").as_table().contains("save_original"));
    // Alarm keeps its tables; warnings name alarm and global, never downstream.
    EXPECT_EQ(set[3].second.at("lrm1").as_table().at("log_level").as_integer(), 30);
    // The warnings follow the order of the set: global, acquisition, alarm. The fourth is counted
    // but its text is not checked.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[0], "Key global not found in defaults. Defaults not set for the file.");
    EXPECT_NE(warnings[1].find("rcv"), std::string::npos);
    EXPECT_EQ(warnings[2], "Key alarm not found in defaults. Defaults not set for the file.");
}

// A writer killed at any moment leaves the whole old archive or the whole new one.
TEST(ConfArchiveWrite, KilledWriterLeavesOldOrNewWhole) {
    ovu_test::TempDir dir;
    const auto path = dir / "big.zip";
    auto make_set = [](int marker) {
        icm::ConfSet set;
        std::string text = "[DEFAULT]\nmarker = " + std::to_string(marker) + "\n";
        // Twenty thousand tables make each write slow enough that a kill has a fair chance of
        // landing in the middle of one.
        for (int i = 0; i < 20000; ++i)
            text += "[m" + std::to_string(i) + "]\nvalue = \"" + std::string(40, 'x') + "\"\n";
        set.emplace_back("global", doc(text));
        return set;
    };
    // A whole archive has to exist before the first fork, because the child may be killed before
    // it finishes a single write.
    ca::write_archive(path, make_set(0));
    std::mt19937 random(std::random_device{}());
    for (int round = 1; round <= 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot fall through into the rest of the
            // test; the signal ends it.
            for (int marker = 1;; ++marker) ca::write_archive(path, make_set(marker));
        }
        // Waits 50 to 449 ms, so the kill hits a different point of the write in each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 400));
        // SIGKILL cannot be caught, so no destructor or cleanup runs in the child.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure that the child is gone before the file is read, and reaps it.
        waitpid(child, &status, 0);
        const auto read = ca::read_archive(path);
        ASSERT_EQ(read.documents.size(), 1u);
        // DEFAULT is not counted as a section. The value of marker is left open, since either the
        // old or the new archive is a right outcome.
        EXPECT_EQ(icm::get_sections(read.documents[0].second).size(), 20000u);
        EXPECT_TRUE(read.documents[0].second.at("DEFAULT").as_table().contains("marker"));
    }
}
