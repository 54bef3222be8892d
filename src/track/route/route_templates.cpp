// Reading car and train lengths from the train templates.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "track/route/route.h"

namespace vk::route {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const json* component(const json& o, const char* type) {
    auto it = o.find("components");
    if (it == o.end() || !it->is_array()) return nullptr;
    for (auto& c : *it)
        if (c.is_object() && c.value("type", std::string()) == type) return &c;
    return nullptr;
}

const json* child(const json& o, const char* name) {
    auto it = o.find("children");
    if (it == o.end() || !it->is_array()) return nullptr;
    for (auto& c : *it)
        if (c.is_object() && c.value("name", std::string()) == name) return &c;
    return nullptr;
}

double carLength(const json& o) {
    if (const json* c = component(o, "TrainLength")) {
        auto f = c->value("fields", json::object());
        auto l = f.find("length");
        if (l != f.end() && l->is_number()) return l->get<double>();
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
    std::sort(files.begin(), files.end());
    for (auto& p : files) {
        std::ifstream in(p, std::ios::binary);
        json j;
        try {
            j = json::parse(in);
        } catch (const json::parse_error& e) {
            t.problems.push_back(p.string() + ": not valid JSON");
            continue;
        }
        if (!j.is_object() || j.value("format", "") != "velkira-template" || !j.contains("objects") ||
            !j["objects"].is_array() || j["objects"].size() != 1)
            continue;
        std::string key = fs::relative(p, folder).replace_extension().generic_string();
        docs[key] = j["objects"][0];
        ++t.templates;
    }
    // Every car anywhere in a template.
    for (auto& [key, root] : docs) {
        std::function<void(const json&)> scan = [&](const json& o) {
            double l = carLength(o);
            if (l > t.longestCar) {
                t.longestCar = l;
                t.longestCarName = key + " (" + o.value("name", "") + ")";
            }
            if (auto c = o.find("children"); c != o.end() && c->is_array())
                for (auto& ch : *c) scan(ch);
        };
        scan(root);
    }
    // Every engine's trains: the engine model and the coaches of its order.
    for (auto& [key, root] : docs) {
        for (auto [model, coach] : {std::pair{"EngineModel", "Coach"}, std::pair{"EngineModel_AI", "Coach_AI"}}) {
            const json* m = child(root, model);
            const json* c = child(root, coach);
            if (!m || !c) continue;
            double len = std::max(0.0, carLength(*m));
            const json* data = component(*c, "CoachData");
            if (!data) continue;
            auto order = data->value("fields", json::object()).value("TrainOrder", json::array());
            for (auto& entry : order) {
                std::string path = entry.is_object() ? entry.value("template", std::string()) : std::string();
                auto it = docs.find(path);
                if (it == docs.end()) {
                    t.problems.push_back("train template " + key + " names coach template \"" + path + "\", which is not there");
                    continue;
                }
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
    std::vector<std::string> p = t.problems;
    if (t.longestCar > n.carLength + 1e-6)
        p.push_back("the train templates have a car of " + fmt(t.longestCar) + " units (" + t.longestCarName +
                    "), longer than the " + fmt(n.carLength) + " the route was laid out for");
    if (t.longestTrain > n.trainLength + 1e-6)
        p.push_back("the train templates make a train of " + fmt(t.longestTrain) + " units (" + t.longestTrainName +
                    "), longer than the " + fmt(n.trainLength) + " the route was laid out for");
    return p;
}

}  // namespace vk::route
