#include "reading/module_set.h"

#include "reading/diagnosis.h"

#include <exception>
#include <utility>

ModuleSet load_store_modules(const std::vector<std::string>& paths) {
    ModuleSet set;
    for (const std::string& path : paths) {
        try {
            set.modules.emplace_back(path);
        } catch (const std::exception& e) {
            set.skipped.push_back({path, module_load_problem(e)});
        }
    }
    return set;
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
