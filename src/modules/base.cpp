// Base: construction, the page logger, the page's own tab and the empty hooks.
#include "modules/base.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "config.h"
#include "modules/page_placement.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"

namespace modules::base {

namespace consts = helpers::consts;
namespace log = vorpel_helpers::log;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char PAGE_LOG_FORMAT[] =
    "%(asctime)s %(name)-15s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s";

log::Logger* make_page_logger(const std::string& name) {
    if (name.empty()) return nullptr;  // never the main logger: its handlers must stay
    // No folder of its own: the page writes into the main log's file (logs/ovu.log under the
    // working folder) through the same shared writer.
    log::InitOptions options;
    options.fmt = PAGE_LOG_FORMAT;
    options.to_console = true;
    options.log_to = consts::LOG_MAIN;
    options.no_date = true;
    return &log::init_logger(name, options);
}

// The innermost PageForm's form. Pages are made on the GUI thread only.
std::optional<int> page_form;
// The innermost HeldLeftOut. Documents are built on the GUI thread only.
HeldLeftOut* held_left_out = nullptr;

}  // namespace

PageForm::PageForm(int form) : outer_(page_form) { page_form = form; }

PageForm::~PageForm() { page_form = outer_; }

std::optional<int> PageForm::current() { return page_form; }

HeldLeftOut::HeldLeftOut() : outer_(held_left_out) { held_left_out = this; }

HeldLeftOut::~HeldLeftOut() { held_left_out = outer_; }

void HeldLeftOut::write(const Lines& lines) {
    for (const auto& [logger_name, line] : lines) log::get_logger(logger_name).warning(line);
}

Base::Base(std::string module_name)
    : name(std::move(module_name)),
      logger(make_page_logger(name)),
      form_(PageForm::current().value_or(config::zelvo_i_version.load())),
      kept_("unused") {}

Base::~Base() {
    if (logger != nullptr) log::remove_handlers(*logger);
}

void Base::create_window(wxWindow* parent, long style) {
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, to_wx(name));
    PagePlacement::place(*this, parent);
}

std::vector<Element> Base::unused_tags() const { return kept_.root().children(); }

void Base::keep_element(const Element& element) { kept_.root().append_copy(element); }

std::string Base::class_name() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : mangled;
    const std::size_t colons = full.rfind("::");
    return colons == std::string::npos ? full : full.substr(colons + 2);
}

log::Logger& Base::page_log() const { return logger != nullptr ? *logger : log::get_logger(); }

void Base::tell_left_out(const std::string& line) const {
    if (held_left_out == nullptr) {
        page_log().warning(line);
        return;
    }
    held_left_out->lines_.emplace_back(page_log().name(), line);
}

std::optional<int> Base::get_page_num(wxBookCtrlBase* notebook) const {
    if (notebook == nullptr) return std::nullopt;
    const auto index = shared_ui::tab_labels::find_label(*notebook, GetLabel());
    if (!index) return std::nullopt;
    return static_cast<int>(*index);
}

wxWindow* Base::find_control(std::string_view key) const {
    for (wxWindow* child : GetChildren()) {
        if (wxWindow* found = shared_ui::find_window_by_name(child, key)) return found;
    }
    return nullptr;
}

void Base::on_combo_box(wxCommandEvent&) {}

void Base::on_check_box(wxCommandEvent&) {}

}  // namespace modules::base
