#pragma once
// The module registry: for each module kind its page class, its document name in a
// configuration set, the display name offered for a new module, and the brush of its box on the
// module graph. Five fixed ordered tables; their order is what the user sees.
#include <wx/brush.h>
#include <wx/window.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modules::base {
class Base;
}

namespace ovu::module_registry {

// Makes a page of one class on the modules notebook, with the module name as window name. The
// caller adds it as a notebook page.
using PageFactory =
    std::function<modules::base::Base*(wxWindow* modules_notebook, const std::string& name)>;

// A module page class: its class name and how to make one.
struct PageClass {
    std::string name;  // "OutputPanel"
    PageFactory factory;
};

inline constexpr char CUSTOM_PANEL[] = "CustomPanel";
inline constexpr char PANEL_SUFFIX[] = "Panel";

template <class Value>
using Ordered = std::vector<std::pair<std::string, Value>>;

// The five tables, built once per main window.
struct Registry {
    Ordered<PageClass> module_map;         // kind -> page class
    Ordered<std::string> conf_module_map;  // conf name -> kind
    Ordered<std::string> mod_name_map;     // display name -> kind
    Ordered<std::string> mod_type_map;     // page class name -> kind
    Ordered<wxBrush> mod_colours;          // display name -> box brush

    // The page class of a kind; every kind outside the registry ("custom", "" and unknown
    // ones alike) gets the custom page.
    const PageClass& page_class(std::string_view kind) const;
    // Makes the page of a kind (see page_class); nullptr only for a class without a factory.
    modules::base::Base* make_page(std::string_view kind, wxWindow* modules_notebook,
                                   const std::string& name) const;
    // The kind of a display name from the New box; "cus" for any other text.
    std::string kind_of_display_name(std::string_view display_name) const;
    // The kind of a configuration-set document; nothing for a name outside the registry (read
    // as a custom module).
    std::optional<std::string> kind_of_conf_name(std::string_view conf_name) const;
    // The document name of a kind (inverse of conf_module_map); nothing for qtu and ocli.
    std::optional<std::string> conf_name_of_kind(std::string_view kind) const;
    // The kind of a page class, by its exact class name.
    std::optional<std::string> kind_of_class(std::string_view class_name) const;
    // The box brush of a page class: its class name without "Panel" is the key.
    std::optional<wxBrush> colour_of_class(std::string_view class_name) const;
    // The choices of the New box's "Module type:" list, in order.
    std::vector<std::string> display_names() const;
};

// Builds the tables. The stock brushes exist only once the toolkit has started.
Registry build_registry();

// The display name of a page class: the class name without the suffix "Panel".
std::string display_name_of_class(std::string_view class_name);

}  // namespace ovu::module_registry
