#pragma once

// The sign-in providers offered in the browser.
enum class OAuthProvider { google, microsoft };
