#pragma once
// What the download installs share: the writable directory, a staging
// folder of the install's own below its "temp/", and the download and
// extraction jobs set up the way every install uses them.

#include <string>

#include "thread_worker/DownloadRequest.h"
#include "thread_worker/UnZipRequest.h"

namespace music_select::install {

// The engine's writable directory, ending in '/'.
std::string writable();
// A new folder below writable() + "temp/", ending in '/'; empty when it
// cannot be made.
std::string newStagingFolder();
// A GET of url into the file outPath (autoreleased, not yet queued).
thread_worker::DownloadRequest* newDownload(const std::string& url, const std::string& outPath,
                                            const std::string& tag);
// Extraction of the archive at zipPath into dir (autoreleased, not yet queued).
thread_worker::UnZipRequest* newExtraction(const std::string& zipPath, const std::string& dir);
// No network: libcurl's "could not resolve" and "could not connect", and a
// connection lost during the transfer (a body cut short, a send or receive
// error), as when the server or the Wi-Fi goes away mid-download.
bool isNetworkFailure(int curlResult);

}  // namespace music_select::install
