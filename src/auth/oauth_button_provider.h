#pragma once

// The provider of a sign-in button.
enum class OAuthButtonProvider { google, microsoft };
