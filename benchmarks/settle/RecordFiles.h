// RecordFiles.h - the records of owed replies that libraries keep for the
// simulated board: files in the local application-data folder's "KRX05API"
// folder, named after the board's lock (its device path's key), then the
// record's layout, if the library names one, and ".rec".
#pragma once

#include <string>
#include <vector>

// The record files of the board the host serves (the first board of the
// current driver's interface), of every layout, as full paths. False with
// the reason in *error when the board or the folder cannot be found.
bool BoardRecordFiles(std::vector<std::wstring>* files, std::string* error);

// The file's name alone, for showing.
std::string RecordFileName(const std::wstring& path);
