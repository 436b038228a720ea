/*
 * Builds the list by first inverting the modules' key lists into a map from key to module indexes,
 * then reading that map twice. The number of indexes under a key decides whether it is printed on
 * its modules' own lines or on a shared one, so the map must be complete before either kind is
 * written. Modules marked whole are kept out of the map, so their keys are neither printed nor
 * counted towards the threshold.
 */
#include "helpers/left_out.h"

#include <map>
#include <set>

namespace helpers::left_out {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

std::vector<std::string> lines(const std::vector<Module>& modules, std::size_t all_modules,
                               const Global& global) {
    std::vector<std::string> out;
    for (const Module& module : modules)
        if (module.whole) out.push_back(module.shown + ": the whole module");

    // Key -> the modules (by index) that lose it; keys in the order they first appear.
    std::map<std::string, std::vector<std::size_t>> holders;
    std::vector<std::string> key_order;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (modules[i].whole) continue;
        for (const std::string& key : modules[i].keys) {
            auto& found = holders[key];
            if (found.empty()) key_order.push_back(key);
            // Indexes come in ascending order, so looking at the last one is enough to count a
            // module once even if it lists a key twice. The lists are thus sorted and free of
            // duplicates, and equal sets of modules compare equal as map keys below.
            if (found.empty() || found.back() != i) found.push_back(i);
        }
    }
    const auto grouped = [&](const std::string& key) {
        return holders.at(key).size() >= GROUPED_FROM;
    };

    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (modules[i].whole) continue;
        std::vector<std::string> own;
        std::set<std::string> named;
        for (const std::string& key : modules[i].keys)
            if (!grouped(key) && named.insert(key).second) own.push_back(key);
        if (!own.empty()) out.push_back(modules[i].shown + ": " + joined(own));
    }

    // Keys lost by the same modules share a line, in the order their first key appears.
    std::vector<std::pair<std::vector<std::size_t>, std::vector<std::string>>> groups;
    std::map<std::vector<std::size_t>, std::size_t> group_of;
    for (const std::string& key : key_order) {
        if (!grouped(key)) continue;
        const auto& who = holders.at(key);
        // groups.size() is the position the new group is about to take, so it is read before the
        // push. If modules 0 to 3 all lose a and b, a opens group 0 and b then finds it and joins.
        const auto [at, added] = group_of.emplace(who, groups.size());
        if (added)
            groups.push_back({who, {key}});
        else
            groups[at->second].second.push_back(key);
    }
    for (const auto& [who, keys] : groups) {
        std::string line = joined(keys) + ": ";
        if (who.size() == all_modules) {
            line += "every module";
        } else {
            std::vector<std::string> names;
            for (const std::size_t i : who) names.push_back(modules[i].shown);
            line += joined(names) + " (" + std::to_string(who.size()) + " modules)";
        }
        out.push_back(std::move(line));
    }

    if (!global.keys.empty()) out.push_back(global.place + ": " + joined(global.keys));
    return out;
}

}  // namespace helpers::left_out
