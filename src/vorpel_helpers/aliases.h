#pragma once
// The names under which the configuration library and the module pages write their signatures.
#include <filesystem>

#include "vorpel_helpers/toml/document.h"
#include "vorpel_helpers/xml.h"

namespace vorpel_helpers::aliases {

using PathLike = std::filesystem::path;  // text converts to it implicitly
using TOMLDocument = vorpel_helpers::toml::Document;
using TOMLTable = vorpel_helpers::toml::Table;
using TOMLInlineTable = vorpel_helpers::toml::Table;  // a table whose inline flag is set
using Element = vorpel_helpers::xml::Element;
using ElementTree = vorpel_helpers::xml::ElementTree;

}  // namespace vorpel_helpers::aliases
