/*
 * Lists the feature-usage event kinds and gives each one a fixed wire text through rawValueTable.
 * The text, not the enumerator's number, is what leaves the app, so enumerators can be reordered
 * without changing what is sent.
 */
#pragma once

#include "api/raw_value_enum.h"

// The feature-usage events the backend counts, sent as their raw texts.
enum class FeatureType {
    desktopAppInstalled,
    loginOptionSelected,
    sandboxRegistrationSelected,
    userRegistration,
    companyRegistration,
    demoSandboxCreation,
    login,
    logout,
    meetingPrepOpened,
    meetingStartDetected,
    instantAnswerFetched,
    meetingEnded,
    meetingNoteOpened,
    knowledgeBaseListOpened,
    knowledgeBaseItemAdded,
    knowledgeBaseItemUpdated,
    knowledgeBaseItemDeleted,
};

// The FeatureType parameter is unnamed and serves only to pick this table by argument type. Each
// enumerator has exactly one pair here, so a new enumerator needs its own pair added in the same
// way.
constexpr auto rawValues(FeatureType)
{
    return rawValueTable<FeatureType>({
        {FeatureType::desktopAppInstalled, "desktop_app_installed"},
        {FeatureType::loginOptionSelected, "login_option_selected"},
        {FeatureType::sandboxRegistrationSelected, "sandbox_registration_selected"},
        {FeatureType::userRegistration, "user_registration"},
        {FeatureType::companyRegistration, "company_registration"},
        {FeatureType::demoSandboxCreation, "demo_sandbox_creation"},
        {FeatureType::login, "login"},
        {FeatureType::logout, "logout"},
        {FeatureType::meetingPrepOpened, "meeting_prep_opened"},
        {FeatureType::meetingStartDetected, "meeting_start_detected"},
        {FeatureType::instantAnswerFetched, "instant_answer_fetched"},
        {FeatureType::meetingEnded, "meeting_ended"},
        {FeatureType::meetingNoteOpened, "meeting_note_opened"},
        {FeatureType::knowledgeBaseListOpened, "knowledge_base_list_opened"},
        {FeatureType::knowledgeBaseItemAdded, "knowledge_base_item_added"},
        {FeatureType::knowledgeBaseItemUpdated, "knowledge_base_item_updated"},
        {FeatureType::knowledgeBaseItemDeleted, "knowledge_base_item_deleted"},
    });
}
