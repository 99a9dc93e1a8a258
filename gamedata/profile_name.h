// The profile's name file "USERDATA" (a 4-byte tag, then the name as UTF-16 units ended by a
// 0 unit) and the name of the profile's folder.
#pragma once

#include <string>
#include <vector>

namespace assets {

// The stored name as UTF-8; any bytes are accepted.
std::string parseProfileName(const std::vector<unsigned char>& bytes);

std::vector<unsigned char> writeProfileName(const std::string& name);

// The folder of a profile inside the profiles folder: "P" and the name with spaces as "_".
// It is always one plain folder name: nothing in it can reach outside the profiles folder or
// be refused by Windows or Linux as a file name.
std::string profileFolderName(const std::string& name);

}  // namespace assets
