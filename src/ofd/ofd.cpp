/*
 * Holds one operator module, loaded at construction or by set_module.
 */
#include "ofd/ofd.h"

#include "utils/module_directory.h"

#include <utility>

OFD::OFD(std::string path)
    : module(std::move(path)) {}

std::vector<std::string> OFD::search_ofds() {
    return search_module_directory(ofd_modules_literal);
}

void OFD::set_module(std::string path) {
    // Loading into a local first lets a throw leave module untouched.
    OFDModule loaded(std::move(path));
    module = std::move(loaded);
}

std::string OFD::get_check_data(std::string, std::string, std::string) {
    return {};
}
