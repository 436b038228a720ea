#pragma once
// How the module pages become a configuration document and back. The upload and the download
// go through these four calls only; the configuration documents plug their builders and
// readers in here, and tests plug in their own.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vorpel_helpers/aliases.h"
#include "vorpel_helpers/xml.h"

namespace ovu {

// A configuration document is built whole or not at all: a module that cannot be written
// would otherwise vanish from the file or the service. The builders throw this once every page
// has been tried; it lists each failing module with the reason, one sentence each.
class IncompleteDocument : public std::runtime_error {
  public:
    using Failures = std::vector<std::pair<std::string, std::string>>;  // (module, reason)
    explicit IncompleteDocument(Failures failed)
        : std::runtime_error(listing(failed)), failures(std::move(failed)) {}
    Failures failures;

    // One line per module: "<module>: <reason>".
    static std::string listing(const Failures& failures) {
        std::string text;
        for (const auto& [module, reason] : failures)
            text += (text.empty() ? "" : "\n") + module + ": " + reason;
        return text;
    }
};

// A configuration document as a build made it, with what the build changes in the window: the
// kept global document, the names custom pages take from their texts, the log lines that tell
// what the document leaves out. The build stores none of it; `keep` does, once the document has
// been written or sent, so that a command ending at a question or a failure leaves the window as
// it was and the next command builds what it would have built without it.
template <class Document>
class Built {
  public:
    // Not explicit: a document alone is one whose build changes nothing.
    Built(Document built, std::function<void()> keep = {})
        : document(std::move(built)), keep_(std::move(keep)) {}

    Document document;

    // Stores what the build changed; called once the document has been written or sent.
    void keep() {
        if (auto stored = std::exchange(keep_, nullptr)) stored();
    }

  private:
    std::function<void()> keep_;
};

struct ConfigDocuments {
    using ConfigurationSet =
        std::vector<std::pair<std::string, vorpel_helpers::aliases::TOMLDocument>>;

    // The XML configuration (root `conf`) of the pages; IncompleteDocument when a page fails.
    // Building it changes nothing in the window.
    std::function<vorpel_helpers::xml::ElementTree()> create_xml;
    // The configuration set of the pages, conf name -> document, `global` first;
    // IncompleteDocument when a page fails (a page of a kind with no document is left out with
    // its own box). What the build changes in the window is kept once the set is sent.
    std::function<Built<ConfigurationSet>()> create_toml;
    // Replace the pages by a configuration; true when the pages were replaced (a reader that
    // refuses the configuration shows its own box and answers false).
    std::function<bool(const vorpel_helpers::xml::Element& conf)> parse_xml;
    std::function<bool(const vorpel_helpers::xml::Element& confs)> parse_toml;
};

// Stand-ins until the configuration documents exist: each throws a clear error.
inline ConfigDocuments default_config_documents() {
    const auto missing = [](const char* what) {
        return std::runtime_error(std::string(what) + " is not available in this build yet.");
    };
    ConfigDocuments documents;
    documents.create_xml = [missing]() -> vorpel_helpers::xml::ElementTree {
        throw missing("Building the XML configuration");
    };
    documents.create_toml = [missing]() -> Built<ConfigDocuments::ConfigurationSet> {
        throw missing("Building the configuration set");
    };
    documents.parse_xml = [missing](const vorpel_helpers::xml::Element&) -> bool {
        throw missing("Loading an XML configuration");
    };
    documents.parse_toml = [missing](const vorpel_helpers::xml::Element&) -> bool {
        throw missing("Loading a configuration set");
    };
    return documents;
}

}  // namespace ovu
