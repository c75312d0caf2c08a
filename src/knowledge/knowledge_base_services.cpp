/*
 * Returns the shared client plus one static timer delay and file picker, the same for every call.
 */
#include "knowledge/knowledge_base_services.h"

#include "knowledge/knowledge_base_api_service.h"
#include "platform/clock/delay.h"
#include "platform/files/dialog_file_picker.h"

KnowledgeBaseServices KnowledgeBaseServices::system()
{
    static TimerDelay delay;
    static DialogFilePicker filePicker;
    return {KnowledgeBaseAPIService::shared(), &delay, &filePicker};
}
