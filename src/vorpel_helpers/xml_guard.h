#pragma once
// The markup guard: reads a document's bytes the way libxml2 2.9 will and stops at the first
// markup past a bound on what libxml2 reads in time growing faster than the input. Hand-written
// because it must follow libxml2 where a fault makes the parser give a construct up and read on,
// which no other tokenizer does; libxml2 itself cannot be the guard, its cost is the danger.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel_helpers::xml_guard {

// libxml2 2.9 compares each attribute of a start tag with every earlier one; looks each prefix
// up among every namespace in scope; compares an element's attribute defaults from the DTD with
// its attributes on each start tag; and keeps its names and a DTD's declarations in tables that
// stop growing, so their chains grow with their count. The bounds sit far above anything the
// program writes, a person writes by hand or the service sends.
inline constexpr std::size_t MAX_START_TAG_ATTRIBUTES = 1000;  // namespace declarations included
inline constexpr std::size_t MAX_NAMESPACES_IN_SCOPE = 1000;
inline constexpr std::size_t MAX_DECLARED_ATTRIBUTES = 64;  // attribute definitions of the DTD
inline constexpr std::size_t MAX_DISTINCT_NAMES = 200'000;
inline constexpr std::size_t MAX_DECLARATIONS = 10'000;  // of the DTD, each kept in a table

struct Limits {
    std::size_t start_tag_attributes = MAX_START_TAG_ATTRIBUTES;
    std::size_t namespaces_in_scope = MAX_NAMESPACES_IN_SCOPE;
    std::size_t declared_attributes = MAX_DECLARED_ATTRIBUTES;
    std::size_t distinct_names = MAX_DISTINCT_NAMES;
    std::size_t declarations = MAX_DECLARATIONS;
};

// What the guard has counted so far, each as libxml2 counts it or more.
struct Counts {
    std::size_t start_tag_attributes = 0;  // the most on one start tag
    std::size_t namespaces_in_scope = 0;   // the most in scope at one start tag
    std::size_t declared_attributes = 0;   // definitions in the DTD, parameter entities' included
    std::size_t distinct_names = 0;
    std::size_t declarations = 0;  // of the DTD, parameter entities' included
};

struct Refusal {
    std::size_t offset;      // where the refused markup starts, in the bytes fed
    std::size_t prefix_end;  // the bytes the parser reads before that markup, its '<' included
    std::size_t seen;        // how many bytes the guard had read when it refused
    bool bound;              // past a bound; otherwise bytes whose characters cannot be known
    std::string message;     // one sentence naming the bound
};

class Guard {
  public:
    explicit Guard(const Limits& limits = {});
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // The next bytes; the first refusal, once (nothing more is read after it).
    std::optional<Refusal> feed(std::string_view bytes);
    // Where the last character outside any markup ended: the bytes up to there hold whole
    // constructs, so a parser given them never waits inside one.
    std::size_t safe_end() const;
    // Where the first element that opened at the top closed, once it has.
    std::optional<std::size_t> root_end() const;
    Counts counts() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorpel_helpers::xml_guard
