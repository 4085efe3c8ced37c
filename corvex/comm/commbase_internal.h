#pragma once
// Shared by the comm object's source files: the names an object has until it is given its own.

const char kDefaultObjName[] = "default comm object";
const char kDefaultLogName[] = "comm.log";
