// ofd/: fiscal data operator modules.
#pragma once

#include "ofd/module.h"

#include <string>
#include <vector>

// Holds the operator module in use and asks the operator for receipt data.
class OFD {
public:
    OFD() = default;
    // Loads the module file at `path`; a failed load yields no object.
    explicit OFD(std::string path);

    // Full paths of the entries of the operator module directory, sorted by name.
    std::vector<std::string> search_ofds();
    // Loads the module file at `path`; on failure the module in use stays.
    void set_module(std::string path);

    // The receipt with the given fiscal drive number, document number and
    // fiscal sign. No operator is queried yet, so the answer is always empty.
    std::string get_check_data(std::string fn, std::string fd, std::string fp);

private:
    OFDModule module;
};
