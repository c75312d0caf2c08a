#pragma once

// Where the sign-in session stands.
enum class AuthenticationState {
    checking,       // the stored session is being examined at start-up
    authenticating, // a browser sign-in is under way
    authenticated,
    unauthenticated,
};
