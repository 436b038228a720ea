/*
 * Follows an update reply from raw body to chosen channel. reply_text takes the INI text out of a
 * possibly HTML-wrapped body, UpdateReply reads its keys and version, and get_newest_channel asks
 * the server for each channel in turn and keeps the newest. The recurring distinction is between a
 * channel without an answer, which is passed over, and a reply that cannot be read, which throws.
 */
#include "helpers/update_query.h"

#include <gtest/gtest.h>

#include "fakes/update_server.h"
#include "vorpel_helpers/exceptions.h"

namespace {

using namespace helpers::update_query;
using helpers::update_version::Version;
using ovu_test::FakeUpdateServer;
using ovu_test::update_ini;

TEST(UpdateQuery, ReplyTextIsTheFirstTextOfTheDocument) {
    // Text nodes of nothing but white space are passed over, as in the page with an empty title,
    // but the content of a comment counts as text. A note ahead of the section therefore hides it.
    const std::pair<const char*, const char*> cases[] = {
        {"[update]\nver = 1.0\n", "[update]\nver = 1.0\n"},
        {"<html><body><pre>[update]\nver = 1.0\n</pre></body></html>", "[update]\nver = 1.0\n"},
        {"<html>\n  <head><title></title></head>\n<body>\n<p>[update]\nver=2</p></body></html>",
         "[update]\nver=2"},
        {"<!-- note -->[update]\nver = 1.0", " note "},
        {"", ""},
    };
    for (const auto& [body, text] : cases) EXPECT_EQ(reply_text(body), text) << body;
    EXPECT_NE(reply_text("<!DOCTYPE html><html><body>[update]</body></html>"), "[update]");
}

TEST(UpdateQuery, ReplyIsReadWithFoldedKeysAndCaseSensitiveSections) {
    // Blank and comment lines may precede the section, and both = and : separate key from value.
    // Keys are folded to lower case while values keep theirs, so value gives V1.2 and only version
    // normalises it.
    const auto reply = UpdateReply::parse("  \n# comment\n[update]\nVER = V1.2\nLoc : h/p\n");
    EXPECT_EQ(reply.value("ver"), "V1.2");
    EXPECT_EQ(reply.version(), Version::parse("1.2"));
    EXPECT_EQ(reply.value("loc"), "h/p");
    EXPECT_THROW(reply.value("md5"), vorpel_helpers::exceptions::UpdateError);

    // Parsing succeeds here because a header is present; the lookup fails since [Update] is not
    // the section update.
    EXPECT_THROW(UpdateReply::parse("[Update]\nver = 1.2\n").value("ver"),
                 vorpel_helpers::exceptions::UpdateError);
    EXPECT_THROW(UpdateReply::parse("[update]\nver = latest\n").version(),
                 vorpel_helpers::exceptions::VersionError);
    // A key ahead of the first header and a header with an empty name count as a missing header
    // too.
    for (const char* no_header :
         {"<!-- x -->[update]\nver=1", "<!DOCTYPE html>[update]\nver=1", "ver = 1.0\n[update]",
          "<html><body>Not found</body></html>", "", "[]\nver = 1.0\n"}) {
        EXPECT_THROW(UpdateReply::parse(no_header), MissingSectionHeaderError) << no_header;
    }
    // Other faults of the INI text are format errors, but not a missing header.
    try {
        UpdateReply::parse("[update]\nver = 1\nver = 2\n");
        FAIL() << "duplicate key accepted";
    } catch (const MissingSectionHeaderError&) {
        FAIL() << "wrong kind";
    } catch (const helpers::conf::FormatError&) {
    }
}

// One run of the channel search: what the server answers, which channels are asked and in what
// order, and the expected result. Both optionals are empty when no channel gives a version.
struct ChannelCase {
    const char* name;
    std::vector<std::pair<std::string, FakeUpdateServer::Answer>> answers;
    std::vector<std::string> channels;
    std::optional<std::string> channel;
    std::optional<std::string> version;
};

TEST(UpdateQuery, NewestChannel) {
    const auto ok = [](const std::string& ver) {
        return FakeUpdateServer::Answer{200, update_ini(ver)};
    };
    // A later channel wins only if strictly newer: 2.0 equals 2.0.0, so devel stays, along with
    // its spelling. 2.1.dev3 beats 2.0.0 because the release number is compared before the dev
    // mark, while 2.0.0rc1 loses to 2.0.0.
    const ChannelCase cases[] = {
        {"tie keeps the first",
         {{"devel", ok("2.0.0")}, {"testing", ok("2.0")}},
         {"devel", "testing"},
         "devel",
         "2.0.0"},
        {"dev of a later release",
         {{"devel", ok("2.1.dev3")}, {"testing", ok("2.0.0")}},
         {"devel", "testing"},
         "devel",
         "2.1.dev3"},
        {"rc below final",
         {{"devel", ok("2.0.0rc1")}, {"testing", ok("2.0.0")}},
         {"devel", "testing"},
         "testing",
         "2.0.0"},
        {"404 then a version", {{"testing", ok("1.4")}}, {"devel", "testing"}, "testing", "1.4"},
        {"html wrapped",
         {{"devel", {200, "<html><body>" + update_ini("3.0") + "</body></html>"}}},
         {"devel"},
         "devel",
         "3.0"},
        {"nothing answers",
         {{"devel", {500, "oops"}}},
         {"devel", "testing"},
         std::nullopt,
         std::nullopt},
        {"no channels", {{"devel", ok("1.0")}}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new server per case starts with no answers and an empty request log, which the count
        // at the end relies on.
        FakeUpdateServer server;
        for (const auto& [ch, answer] : c.answers) server.set_check(ch, answer);
        const auto got = get_newest_channel(server.query_url(), c.channels);
        EXPECT_EQ(got.channel, c.channel) << c.name;
        EXPECT_EQ(got.version.has_value(), c.version.has_value()) << c.name;
        // EXPECT failures do not stop the test, so both optionals are checked again before they
        // are dereferenced.
        if (got.version && c.version) {
            EXPECT_EQ(*got.version, Version::parse(*c.version)) << c.name;
        }
        // Each channel costs exactly one request, including those answered with 404 or 500: an
        // error status neither ends the search nor is retried.
        EXPECT_EQ(server.requests().size(), c.channels.size()) << c.name;
    }
}

TEST(UpdateQuery, NewestChannelStopsAtTheFirstFailure) {
    FakeUpdateServer server;
    server.set_check("devel", {200, update_ini("latest")});
    server.set_check("testing", {200, update_ini("1.0")});
    EXPECT_THROW(get_newest_channel(server.query_url(), {"devel", "testing"}),
                 vorpel_helpers::exceptions::VersionError);
    // The log shows that testing was never asked, although it had a good version to offer.
    // Skipping the broken reply instead would silently pick another channel.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/check.php?ch=devel&sw=zelvo-ovu"});

    // This replaces the earlier answer for devel. The doctype keeps the section from being the
    // first text, so the reply has no header.
    server.set_check("devel", {200, "<!DOCTYPE html><html><body>[update]</body></html>"});
    EXPECT_THROW(get_newest_channel(server.query_url(), {"devel", "testing"}),
                 MissingSectionHeaderError);
}

}  // namespace
