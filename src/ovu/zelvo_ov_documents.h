#pragma once
// What the main window's configuration documents share: the element builder, the boss receive
// pass, the Global box lookups, the report of a module that could not be written, and the
// frame around making many pages at once.
#include <wx/utils.h>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "helpers/consts.h"
#include "helpers/left_out.h"
#include "vorpel_helpers/aliases.h"

class wxNotebook;
class wxProgressDialog;
class wxTextEntry;

namespace modules::base {
class Base;
}

namespace ovu {

class ZelvoOv;

// A new one-element tree: tag `name`, text `text`, no attributes.
vorpel_helpers::aliases::ElementTree make_element(const std::string& name, const std::string& text);

// Shows in every aggregation page's boss receive box the label of the page its stored module
// name names, and clears the name; a name no page bears is kept and logged.
void set_boss_receive(wxNotebook& modules);

namespace documents {

inline constexpr char WRITE_FAILED_CAPTION[] = "Adding of a module failed.";
inline constexpr char LOAD_ERRORS_CAPTION[] = "Configuration loaded with errors";

// A text control or combo box of the Global box, by window name; throws when it is missing.
wxTextEntry& global_entry(ZelvoOv& ovu, const char* name);
// The same, or nullptr.
wxTextEntry* find_global_entry(ZelvoOv& ovu, const char* name);
// Shows `channel` in the Global box's "Update channel:" combo (when there is one). The combo is
// read-only: a channel its list lacks is added first, so a loaded configuration's channel is
// neither dropped nor replaced when it is saved again. An empty channel is "stable", as a
// missing one: a read-only combo cannot show an empty text and would keep the previous one.
void set_update_channel(ZelvoOv& ovu, const std::string& channel);

// A module left out of a document because the form has no document for its kind: the error
// box, shown as the document is built, and the ERROR record, written with the file or the
// upload it is left out of.
void show_write_failure(ZelvoOv& ovu, const std::string& module_name);
void log_write_failure(const std::string& module_name, const std::exception& error);

// The modules that could not be written while one document was built. Every page is tried,
// so that one box can name them all; `check` throws IncompleteDocument when there were any.
class WriteFailures {
  public:
    void add(const std::string& module_name, const std::exception& error);
    void check() const;

  private:
    std::vector<std::pair<std::string, std::string>> failures_;
};

// The one box of a command that built no document because pages failed: `caption`, `intro`,
// one line per module and reason, then `outcome` ("The file was not changed.").
void report_incomplete(ZelvoOv& ovu, const std::string& caption, const std::string& intro,
                       const std::vector<std::pair<std::string, std::string>>& failures,
                       const std::string& outcome);

// The Global box fields, by window name, that an XML configuration holds: the elements
// create_xml writes under its root, named as the keys of the global document's DEFAULT.
inline constexpr const char* XML_GLOBAL_FIELDS[] = {
    helpers::consts::MAIN_UPDATE, helpers::consts::MAIN_SITES, helpers::consts::MAIN_CHANNEL};
// What an XML configuration leaves out of the kept global document (global.toml of the set
// last read), named as written there: DEFAULT's keys beyond the Global box fields, GLOBAL's
// keys beyond those every new set makes from the running client (site and device), as
// "GLOBAL.key", and any other entry by its name. Nothing when no global document is kept.
std::vector<std::string> global_keys_left_out_of_xml(const ZelvoOv& ovu);
// What a configuration set leaves out of the Global box, by the fields' labels: the update
// host, which a set has no key for, unless its field is empty.
helpers::left_out::Global global_fields_left_out_of_set(ZelvoOv& ovu);
// Whether a configuration set leaves the page out whole: its kind has no document there (a
// QTU page). create_toml decides so by the same lookup.
bool left_out_of_set(ZelvoOv& ovu, const modules::base::Base& page);

// The module kind a page is written with in a configuration document.
std::string kind_of_page(ZelvoOv& ovu, modules::base::Base& page);
// The text of the page's tab; throws when no tab bears its label.
std::string tab_label(wxNotebook& book, const modules::base::Base& page);

// Makes the pages of a configuration: removes the old ones, then makes each new one under a
// guard. While it lives the notebook is hidden, its page events are ignored and a progress
// window shows for large configurations. A module that fails is logged, its page removed
// again, and the reason kept for one box at the end.
class PageBuild {
  public:
    PageBuild(ZelvoOv& ovu, std::size_t modules);
    ~PageBuild();
    PageBuild(const PageBuild&) = delete;
    PageBuild& operator=(const PageBuild&) = delete;

    void make(const std::string& module_name, const std::function<void()>& make_page);
    // (module, reason) of every module left out.
    std::vector<std::pair<std::string, std::string>> failures;

  private:
    ZelvoOv& ovu_;
    wxNotebook& book_;
    std::size_t modules_;
    std::size_t done_ = 0;
    std::chrono::steady_clock::time_point shown_{};  // when the dialog last moved
    std::unique_ptr<wxProgressDialog> progress_;
    struct Quiet;
    std::unique_ptr<Quiet> quiet_;
};

// The warning box listing the modules a reading left out; nothing when there are none.
void report_load_failures(ZelvoOv& ovu,
                          const std::vector<std::pair<std::string, std::string>>& failures);

// Pages are made for the form of what they were read from, which can differ from the form a
// later save or upload writes (a file of the other form loaded, or a download while the alive
// poll reports the other form). Such pages lose what only their own form holds (Base's
// `left_out_in`). Before such a save or upload, with the document already built, one warning box
// says from which form to which the pages are written and names all that the written form
// leaves out: the modules' keys (a key many modules lose once, helpers::left_out), the output
// modules' filter rules, the modules left out whole and the kept global settings. It has OK
// and Cancel; false when the user cancels, and then nothing is written or sent. True at once
// when every page is of the written form. The box fits the screen whatever it lists.
inline constexpr char FORM_CHANGE_CAPTION[] = "Configuration form changes";
enum class FormChangeTarget {
    saved_file,  // Save, in the form in use
    template_,   // Generate Template: always a configuration set
    upload,      // Upload, in the form in use
};
bool confirm_form_change(ZelvoOv& ovu, int written_form, FormChangeTarget target);

// The warning box, and a WARNING line each, for the custom modules read whose `module_type`,
// their own or from their file's DEFAULT, names a file other than the one they came from
// ("t (custom.toml): module_type = "other", the module's own"): their pages name the file they
// came from and hold the key to write it back. Nothing when there are none.
inline constexpr char MODULE_TYPE_KEPT_CAPTION[] = "Module type kept";
void report_kept_module_types(ZelvoOv& ovu, const std::vector<std::string>& kept);

// A configuration set holds no filter rules. Before a form-5 save or upload, which goes on
// without them, one warning box names the output modules whose rules stay out ("Main (out1)");
// nothing when none has rules. `left_out_of` ends the sentence: "the saved file", "the upload".
inline constexpr char RULES_LEFT_OUT_CAPTION[] = "Filter rules left out";
void tell_rules_left_out(ZelvoOv& ovu, const std::string& left_out_of);

}  // namespace documents
}  // namespace ovu
