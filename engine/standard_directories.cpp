/*
 * Gives the directories interface its single out-of-line destructor definition.
 */
#include "engine/standard_directories.h"

StandardDirectories::~StandardDirectories() = default;
