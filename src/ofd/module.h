#pragma once

#include <string>

// A fiscal data operator: its display name and its address.
class OFDModule {
public:
    OFDModule() = default;
    // Loads an operator module file (a JSON object with "name" and "url").
    explicit OFDModule(std::string path);

    std::wstring get_name() const { return name; }
    std::wstring get_url() const { return url; }

private:
    std::string path;
    std::wstring name;
    std::wstring url;
};
