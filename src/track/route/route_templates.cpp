// Reading car and train lengths from the train templates.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "track/route/route.h"

namespace vk::route {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Template files are read as they are: a key of the wrong type reads as absent.
std::string textOf(const json& o, const char* key) {
    // Array entries of a template can be of any type, so a non-object is treated like a missing
    // key.
    if (!o.is_object()) return {};
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& objectOf(const json& o, const char* key) {
    // Static, because the function returns a reference that must outlive the call.
    static const json empty = json::object();
    if (!o.is_object()) return empty;
    auto it = o.find(key);
    return it != o.end() && it->is_object() ? *it : empty;
}

const json* component(const json& o, const char* type) {
    // On a value that is not an object, find returns end(), so this needs no type check of its
    // own.
    auto it = o.find("components");
    if (it == o.end() || !it->is_array()) return nullptr;
    for (auto& c : *it)
        if (textOf(c, "type") == type) return &c;
    return nullptr;
}

const json* child(const json& o, const char* name) {
    auto it = o.find("children");
    if (it == o.end() || !it->is_array()) return nullptr;
    // Looks at direct children only; the first with the name is taken.
    for (auto& c : *it)
        if (textOf(c, "name") == name) return &c;
    return nullptr;
}

double carLength(const json& o) {
    if (const json* c = component(o, "TrainLength")) {
        const json& f = objectOf(*c, "fields");
        auto l = f.find("length");
        if (l != f.end() && l->is_number()) {
            double v = l->get<double>();
            // -1 stands for no usable length, whether the component is absent or its value is no
            // finite number. Callers that add lengths must clamp it to 0.
            return std::isfinite(v) ? v : -1;
        }
    }
    return -1;
}

std::string fmt(double v) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(1);
    o << v;
    return o.str();
}

}  // namespace

// Loads all templates before measuring anything, because a train refers to its coaches by template
// path and these may sort after it.
TemplateTrains readTrainTemplates(const std::string& folder) {
    TemplateTrains t;
    std::map<std::string, json> docs;  // template path without ".json" -> root object
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        t.problems.push_back("no template folder " + folder);
        return t;
    }
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting gives the problems a stable order.
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
        json j;
        try {
            j = readJsonFile(p.string(), limits::kSceneBytes);
        } catch (const RouteError& e) {
            t.problems.push_back(e.what());
            continue;
        }
        // Other JSON files in the folder are passed over silently; a template has exactly one root
        // object.
        if (!j.is_object() || textOf(j, "format") != "velkira-template" || !j.contains("objects") ||
            !j["objects"].is_array() || j["objects"].size() != 1)
            continue;
        // Forward slashes on every platform, so the key can match the references in the templates:
        // trains/a.json under the folder becomes "trains/a".
        std::string key = fs::relative(p, folder).replace_extension().generic_string();
        docs[key] = j["objects"][0];
        ++t.templates;
    }
    // Every car anywhere in a template.
    for (auto& doc : docs) {
        // A plain reference, since a lambda cannot capture a structured binding before C++20.
        const std::string& key = doc.first;
        std::function<void(const json&)> scan = [&](const json& o) {
            double l = carLength(o);
            // Strictly greater, so among equal cars the first in key order gives the name.
            if (l > t.longestCar) {
                t.longestCar = l;
                t.longestCarName = key + " (" + textOf(o, "name") + ")";
            }
            if (auto c = o.find("children"); c != o.end() && c->is_array())
                for (auto& ch : *c) scan(ch);
        };
        scan(doc.second);
    }
    // Every engine's trains: the engine model and the coaches of its order.
    for (auto& [key, root] : docs) {
        // One template can hold both pairs, and each is measured as a train of its own.
        for (auto [model, coach] : {std::pair{"EngineModel", "Coach"}, std::pair{"EngineModel_AI", "Coach_AI"}}) {
            const json* m = child(root, model);
            const json* c = child(root, coach);
            if (!m || !c) continue;
            double len = std::max(0.0, carLength(*m));
            const json* data = component(*c, "CoachData");
            if (!data) continue;
            // value() throws on anything but an object, which objectOf rules out; it returns a
            // present key of any type, hence the array check that follows.
            json order = objectOf(*data, "fields").value("TrainOrder", json::array());
            if (!order.is_array()) order = json::array();
            for (auto& entry : order) {
                std::string path = textOf(entry, "template");
                auto it = docs.find(path);
                if (it == docs.end()) {
                    t.problems.push_back("train template " + key + " names coach template \"" + path + "\", which is not there");
                    // The missing coach adds no length but still counts in the number of coaches
                    // named below.
                    continue;
                }
                // Takes the length on the coach template's root object. An engine of 20 with three
                // coaches of 24 makes 20 + 72 = 92.
                len += std::max(0.0, carLength(it->second));
            }
            if (len > t.longestTrain) {
                t.longestTrain = len;
                t.longestTrainName = key + " (" + model + " and " + std::to_string(order.size()) + " coaches)";
            }
        }
    }
    return t;
}

std::vector<std::string> checkAgainstTemplates(const Network& n, const TemplateTrains& t) {
    // Starts from the problems met while reading, so the caller gets one list.
    std::vector<std::string> p = t.problems;
    // The small margin keeps lengths that differ only by rounding from being reported.
    if (t.longestCar > n.carLength + 1e-6)
        p.push_back("the train templates have a car of " + fmt(t.longestCar) + " units (" + t.longestCarName +
                    "), longer than the " + fmt(n.carLength) + " the route was laid out for");
    if (t.longestTrain > n.trainLength + 1e-6)
        p.push_back("the train templates make a train of " + fmt(t.longestTrain) + " units (" + t.longestTrainName +
                    "), longer than the " + fmt(n.trainLength) + " the route was laid out for");
    return p;
}

}  // namespace vk::route
