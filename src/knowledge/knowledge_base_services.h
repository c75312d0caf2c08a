#pragma once

class Delay;
class FilePicker;
class KnowledgeBaseAPIService;

// What the knowledge-base screen works with besides its own view model: the backend client, the
// waits of its banners and deletions, and the file picker of its form. None is owned.
struct KnowledgeBaseServices
{
    KnowledgeBaseAPIService *apiService = nullptr;
    Delay *delay = nullptr;
    FilePicker *filePicker = nullptr;

    // The shared client, real timers and the desktop's file dialog.
    static KnowledgeBaseServices system();
};
