// The vehicle list's columns, rebuilt from the tag tables.
#include <wx/listctrl.h>

#include "helpers/consts.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace ovu {

// Drops rows and columns first, then inserts the titles from index 0 upward in the order
// column_titles gives, so that calling it again after a tag change adds no column twice.
void ZelvoOv::set_properties() {
    auto& list = shared_ui::require_window<VehicleList>(this, helpers::consts::LIST_CTRL);
    list.delete_all();
    list.DeleteAllColumns();
    const auto titles = helpers::vehicle_tags::column_titles(all_tags, multi_tags, tag_names);
    long column = 0;
    for (const auto& title : titles) list.InsertColumn(column++, shared_ui::to_wx(title));
}

}  // namespace ovu
