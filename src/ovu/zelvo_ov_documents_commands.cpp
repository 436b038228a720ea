// The "&Menu" commands New, Load, Save and Generate Template.
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textentry.h>
#include <wx/utils.h>

#include <filesystem>
#include <optional>

#include "config.h"
#include "helpers/atomic_file.h"
#include "helpers/communication.h"
#include "helpers/conf_archive.h"
#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_documents.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/xml.h"

namespace ovu {

namespace consts = helpers::consts;
namespace archive = helpers::conf_archive;
namespace icm = vorpel_helpers::i_conf_manager;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char MAKE_CUSTOM[] = "Make custom";
constexpr char SAVE_TO_EXT[] = "save_to_ext";

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

std::string reason_of(const std::exception& error) {
    if (const auto* write = dynamic_cast<const helpers::atomic_file::WriteError*>(&error))
        return helpers::text_forms::as_sentence(write->reason());
    return helpers::text_forms::as_sentence(error.what());
}

void report_failure(ZelvoOv& ovu, const std::string& caption, const std::string& text) {
    logger().error(caption + ": " + text);
    shared_ui::dialogs().message_box(to_wx(text), to_wx(caption), wxOK | wxICON_ERROR, &ovu);
}

bool has_global(const archive::ReadResult& read) {
    for (const auto& [name, doc] : read.documents)
        if (name == icm::CONF_GLOBAL) return true;
    return false;
}

void load_xml(ZelvoOv& ovu, const std::string& path) {
    vorpel_helpers::xml::ElementTree tree;
    try {
        tree = vorpel_helpers::xml::ElementTree::parse_file(path);
    } catch (const vorpel_helpers::xml::BoundError& error) {
        // Well-formed, perhaps, but more than any reader reads: no fault of the XML to look for.
        report_failure(ovu, "Load failed",
                       helpers::communication::not_read_text("The file " + path, error) +
                           " The module pages were not changed.");
        return;
    } catch (const vorpel_helpers::xml::ParseError& error) {
        logger().error("Failed to parse xml file at " + path + ": " + error.what());
        shared_ui::dialogs().message_box(
            to_wx("Parsing xml file at " + path + " failed. Make sure the xml is valid."),
            "Parsing error", wxOK | wxICON_ERROR, &ovu);
        return;
    }
    if (!tree.root().find(consts::X_MODULES))
        throw std::runtime_error("The configuration has no modules element.");
    ovu.set_form(4);
    ovu.parse_xml(tree.root());
}

void load_archive(ZelvoOv& ovu, const std::string& path) {
    archive::ReadResult read = archive::read_archive(path);
    if (has_global(read)) ovu.set_form(5);
    ovu.apply_conf_set(std::move(read));
}

void save_xml(const vorpel_helpers::xml::ElementTree& tree, const std::string& path) {
    std::string text =
        tree.root().to_string({.pretty = true, .declaration = false, .encoding = "ASCII"});
    if (text.empty() || text.back() != '\n') text += '\n';
    helpers::atomic_file::replace_file(path, archive::to_crlf(text));
}

void warn_save_to_ext(ZelvoOv& ovu) {
    shared_ui::dialogs().message_box(to_wx(archive::save_to_ext_message()),
                                     archive::SAVE_TO_EXT_CAPTION, wxOK | wxICON_WARNING, &ovu);
}

// Writes the set, and only then keeps what its build changed in the window.
void save_archive(ZelvoOv& ovu, Built<icm::ConfSet> built, const std::string& path,
                  bool template_) {
    icm::ConfSet& set = built.document;
    if (template_) {
        const auto kind_of_conf = [&ovu](std::string_view conf_name) {
            return ovu.registry.kind_of_conf_name(conf_name);
        };
        for (const auto& line : archive::make_template(set, kind_of_conf)) logger().warning(line);
    }
    if (!archive::apply_save_to_ext(set)) warn_save_to_ext(ovu);
    archive::write_archive(archive::archive_path(path), set);
    built.keep();
    // An ordinary save keeps the default output module for later saves and uploads.
    if (!template_ && ovu.conf_global) {
        for (const auto& [name, doc] : set) {
            if (name != icm::CONF_GLOBAL) continue;
            const auto* value = doc.at(icm::SEC_DEFAULT).as_table().find(SAVE_TO_EXT);
            auto* kept = ovu.conf_global->find(icm::SEC_DEFAULT);
            if (value != nullptr && kept != nullptr && kept->is_table())
                kept->as_table().set(SAVE_TO_EXT, *value);
        }
    }
}

// The one box of a save that wrote nothing: the modules that could not be written, or why the
// document could not be built or written.
void report_save_failure(ZelvoOv& ovu, const std::string& target, const std::exception& error) {
    if (const auto* incomplete = dynamic_cast<const IncompleteDocument*>(&error)) {
        documents::report_incomplete(ovu, "Save failed",
                                     "Nothing was saved, because these modules could not be "
                                     "written:",
                                     incomplete->failures,
                                     "The file " + target + " was not changed.");
        return;
    }
    report_failure(
        ovu, "Save failed",
        "Could not save " + target + ": " + reason_of(error) + " The file was not changed.");
}

}  // namespace

void ZelvoOv::on_new() {
    documents::global_entry(*this, consts::MAIN_SITES).SetValue(consts::DEF_SITES_PATH);
    documents::global_entry(*this, consts::MAIN_UPDATE).SetValue(to_wx(consts::DEF_UPDATE_HOST()));
    {
        PageEventsSuppressed quiet(*this);
        module_pages::notebook(*this).DeleteAllPages();  // no deletions are recorded
    }
    draw_modules();         // an empty graph
    change_modules_page();  // no page: the Current module box shows nothing of the last one
}

void ZelvoOv::on_load() {
    const std::filesystem::path folder = consts::APP_PATH() / consts::DIR_TEMPLATES;
    const std::string path = from_wx(shared_ui::dialogs().file_selector(
        "Open XML conf file", to_wx(folder.string()), "", "conf files (*.xml,*.zip)|*.xml;*.zip",
        wxFD_OPEN | wxFD_FILE_MUST_EXIST, this));
    if (path.empty()) return;
    wxBusyCursor busy;
    FormHold hold(*this);
    try {
        if (archive::suffix(path) == archive::XML_SUFFIX)
            load_xml(*this, path);
        else
            load_archive(*this, path);
    } catch (const std::exception& error) {
        report_failure(*this, "Load failed", "Could not load " + path + ": " + reason_of(error));
    }
}

void ZelvoOv::on_save(bool template_) {
    // The form is read once: a form the alive poll reports while the dialog is open or the
    // document is built waits until the save is over.
    FormHold hold(*this);
    const bool form4 = hold.form() == 4;
    const wxString wildcard = form4 ? "XML files (*.xml)|*.xml" : "conf files (*.zip)|*.zip";
    // GTK needs an absolute folder; "templates" means the one under the working folder.
    const std::filesystem::path folder = std::filesystem::absolute(consts::DIR_TEMPLATES);
    const std::string path = from_wx(shared_ui::dialogs().file_selector(
        "Save as", to_wx(folder.string()), "", wildcard, wxFD_SAVE, this));
    if (path.empty()) return;
    wxBusyCursor busy;
    const std::string target = form4 ? path : archive::archive_path(path);
    // The whole document is built before anything is asked or written: a module that cannot be
    // written ends the save at once, and the form-change box can name what the pages lose.
    // It changes nothing in the window until it is written.
    std::optional<vorpel_helpers::xml::ElementTree> tree;
    std::optional<Built<icm::ConfSet>> set;
    try {
        if (form4)
            tree = create_xml();
        else
            set = create_toml();
    } catch (const std::exception& error) {
        report_save_failure(*this, target, error);
        return;
    }
    const auto written = template_ ? documents::FormChangeTarget::template_
                                   : documents::FormChangeTarget::saved_file;
    if (!documents::confirm_form_change(*this, hold.form(), written)) return;
    if (!form4) documents::tell_rules_left_out(*this, "the saved file");
    try {
        if (form4)
            save_xml(*tree, path);
        else
            save_archive(*this, std::move(*set), path, template_);
    } catch (const std::exception& error) {
        report_save_failure(*this, target, error);
    }
}

void ZelvoOv::on_template() {
    config::zelvo_i_version = 5;
    on_save(true);
}

ZelvoOv::FormHold::FormHold(ZelvoOv& ovu) : ovu_(ovu), form_(config::zelvo_i_version.load()) {
    ++ovu_.form_holds_;
}

ZelvoOv::FormHold::~FormHold() {
    if (--ovu_.form_holds_ > 0 || !ovu_.pending_form_) return;
    const int form = *ovu_.pending_form_;
    ovu_.pending_form_.reset();
    ovu_.set_form(form);
}

void ZelvoOv::set_form(int form) {
    config::zelvo_i_version = form;
    if (wxWindow* button = shared_ui::find_window_by_label(this, MAKE_CUSTOM))
        button->Enable(form != 4);
}

void ZelvoOv::apply_service_form(int form) {
    if (form_holds_ > 0) {
        pending_form_ = form;
        return;
    }
    set_form(form);
}

ConfigDocuments ZelvoOv::own_config_documents() {
    ConfigDocuments own;
    own.create_xml = [this] { return create_xml(); };
    own.create_toml = [this] { return create_toml(); };
    own.parse_xml = [this](const vorpel_helpers::aliases::Element& conf) {
        parse_xml(conf);
        return true;
    };
    own.parse_toml = [this](const vorpel_helpers::aliases::Element& confs) {
        return parse_toml(confs);
    };
    return own;
}

}  // namespace ovu
