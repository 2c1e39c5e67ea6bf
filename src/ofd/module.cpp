/*
 * Loads an operator's strings from its module file.
 */
#include "ofd/module.h"

#include "utils/module_document.h"

#include <utility>

OFDModule::OFDModule(std::string path)
    : path(std::move(path)) {
    // The parameter, already moved from, shadows the member.
    ModuleDocument document(this->path);
    name = document.string_member("name");
    url = document.string_member("url");
}
