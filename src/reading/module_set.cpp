#include "reading/module_set.h"

#include <exception>
#include <utility>

std::vector<StoreModule> load_store_modules(const std::vector<std::string>& paths) {
    std::vector<StoreModule> modules;
    for (const std::string& path : paths) {
        try {
            modules.emplace_back(path);
        } catch (const std::exception&) {
            // The window and the tool say why when the user reads with it.
        }
    }
    return modules;
}

std::optional<ModuleChoice> choose_module(const std::vector<StoreModule>& modules,
                                          const std::wstring& text,
                                          std::optional<long long> code_total_kopecks) {
    std::vector<std::optional<Evaluation>> evaluations;
    evaluations.reserve(modules.size());
    for (const StoreModule& module : modules) {
        try {
            evaluations.push_back(evaluate(module, text, code_total_kopecks));
        } catch (const std::exception&) {
            // A module that fails on this receipt is simply not the one.
            evaluations.emplace_back();
        }
    }
    const std::optional<std::size_t> best = best_reading(evaluations);
    if (!best)
        return std::nullopt;
    return ModuleChoice{*best, std::move(*evaluations[*best])};
}
