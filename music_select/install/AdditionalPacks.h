#pragma once
// The two add-on packs the configuration announces: extra menu BGMs and the
// first pad sets. Each is downloaded once per server version; the installed
// version lives in the key-value store and is written only after every file
// of the pack is in place, so a failed download is tried again next start.

#include <string>

#include "engine/base/ref.h"
#include "thread_worker/ThreadJob.h"

namespace common {

class AdditionalPack : public engine::Ref {
public:
    // The configuration's version and text (for the BGM pack the archive's
    // URL, for the pad pack its file name on the content server).
    void setServerVersion(int version, const std::string& text);
    // Nothing when the installed version is at least the server's, or a
    // download runs.
    void download();

    int getInstalledVersion() const { return installedVersion_; }
    int getServerVersion() const { return serverVersion_; }
    const std::string& getUrl() const { return url_; }
    bool isDownloading() const { return job_.get() != nullptr; }

protected:
    AdditionalPack(const char* versionKey, const char* tag, const char* filePattern);
    virtual std::string urlFor(const std::string& text) const = 0;

private:
    int onDownloaded(thread_worker::ThreadJob* job);
    int onExtracted(thread_worker::ThreadJob* job);
    std::string archivePath() const;
    void end();

    const char* versionKey_;
    const char* tag_;
    const char* filePattern_;
    int installedVersion_ = -1;
    int serverVersion_ = -1;
    int downloadingVersion_ = -1;
    std::string url_;
    std::string staging_;
    engine::RefPtr<thread_worker::ThreadJob> job_;
};

class AdditionalBGM : public AdditionalPack {
public:
    static constexpr const char* VERSION_KEY = "kUD_BGM_FILE_VERSION";
    static constexpr const char* TAG = "ShopMusicTextureDownload";
    static AdditionalBGM* getInstance();
    static void reset();

private:
    AdditionalBGM();
    std::string urlFor(const std::string& text) const override { return text; }
};

class AdditionalPanel : public AdditionalPack {
public:
    static constexpr const char* VERSION_KEY = "kUD_PANEL_FILE_VERSION";
    static constexpr const char* TAG = "AdditionalPanel Download";
    static AdditionalPanel* getInstance();
    static void reset();

private:
    AdditionalPanel();
    // The content server's archive folder of this resolution class.
    std::string urlFor(const std::string& text) const override;
};

}  // namespace common
