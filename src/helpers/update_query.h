#pragma once
// The update query and its reply: the INI text inside the (lenient) HTML reply, its update
// section, and the newest version among several update channels.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/conf.h"
#include "helpers/update_http.h"
#include "helpers/update_version.h"

namespace helpers::update_query {

// The reply's text does not begin with a section header (for example an HTML error page, or a
// reply that starts with a comment or a document type).
class MissingSectionHeaderError : public helpers::conf::FormatError {
  public:
    using helpers::conf::FormatError::FormatError;
};

// The first text of an HTML reply that is not blank, in document order; comments and a
// document type count as text. A body of bare text is that text.
std::string reply_text(std::string_view body, const std::string& charset = "");

// The INI content of an update reply.
class UpdateReply {
  public:
    // Throws MissingSectionHeaderError, or helpers::conf::FormatError for other unreadable text.
    static UpdateReply parse(std::string_view body, const std::string& charset = "");
    // A key of section `update` (key names in any case). Throws
    // vorpel_helpers::exceptions::UpdateError when the section or the key is missing.
    std::string value(std::string_view key) const;
    // `ver`, read as a version identifier.
    update_version::Version version() const;

  private:
    explicit UpdateReply(helpers::conf::SettingsDocument doc) : doc_(std::move(doc)) {}
    helpers::conf::SettingsDocument doc_;
};

struct NewestChannel {
    std::optional<std::string> channel;
    std::optional<update_version::Version> version;
};

// Queries `url` + "&ch=" + channel for every channel in turn and returns the channel with the
// newest version (the first one among equals); nothing when no channel answered with 200.
// Failures (connection, proxy, unreadable reply, no version) reach the caller at once.
NewestChannel get_newest_channel(const std::string& url, const std::vector<std::string>& channels,
                                 const update_http::Limits& limits = update_http::query_limits());

}  // namespace helpers::update_query
