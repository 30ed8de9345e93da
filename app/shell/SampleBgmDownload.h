#pragma once
// The sample BGM a song cell plays comes from the content server through the
// job system's HTTP download; the sound manager sits below the job layer and
// is handed this download at launch.

void installSampleBgmDownload();
