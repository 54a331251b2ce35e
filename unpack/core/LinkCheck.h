#pragma once

#include "unpack/core/Disk.h"

#include <string>
#include <vector>

// Why the link at linkParts (below the first of roots) may not stay, or empty
// when it leads to a place inside the folder. The link is followed as the
// system would, through the links it meets; each name is looked up in roots
// in turn, so that {target, staging} judges the link where it will land,
// among what the target already holds. What does not exist yet is judged by
// its name.
std::string linkRefusal(const std::vector<disk::Path> &roots,
                        const std::vector<std::string> &linkParts);
