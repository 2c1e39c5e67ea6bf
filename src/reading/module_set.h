#pragma once

#include "parser/module.h"
#include "reading/evaluation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The store modules of `paths` that load, in order; a file that fails to load
// is passed over.
std::vector<StoreModule> load_store_modules(const std::vector<std::string>& paths);

// The module of `modules` that reads `text` best by the receipt's own
// arithmetic (see best_reading), with its reading. Modules that fail on the
// text are passed over. No value when none finds goods.
struct ModuleChoice {
    std::size_t index = 0;
    Evaluation evaluation;
};
std::optional<ModuleChoice> choose_module(const std::vector<StoreModule>& modules,
                                          const std::wstring& text,
                                          std::optional<long long> code_total_kopecks);
