# Build settings: addresses and credentials of the outside services. Every one can be
# overridden at run time (see app/core/config/build_settings.cpp), so the tests and the
# demo point the program at the local stand-in service.
set(NORVA_API_HOST "api.norva-desk.invalid" CACHE STRING "Host of the service API and event streams")
set(NORVA_RELAY_HOST "relay.norva-desk.invalid" CACHE STRING "Host of the remote-control relay")
set(NORVA_BOT_HOST "bot.norva-desk.invalid" CACHE STRING "Host of the chat-bot API")
set(NORVA_VOICE_SEARCH_BOT_ID "7421000000000000019" CACHE STRING "Chat bot of the voice search when the server names none")
set(NORVA_OCR_UPLOAD_URL "https://ocr.norva-desk.invalid/appapi/ocr/upload" CACHE STRING "Image-recognition upload address")
set(NORVA_OCR_APP_ID "" CACHE STRING "Image-recognition app id")
set(NORVA_DICTATION_HOST "iat.norva-desk.invalid" CACHE STRING "Host of the dictation service")
set(NORVA_DICTATION_APP_ID "" CACHE STRING "Dictation app id")
set(NORVA_DICTATION_API_KEY "" CACHE STRING "Dictation API key")
set(NORVA_DICTATION_API_SECRET "" CACHE STRING "Dictation API secret")
set(NORVA_DECIPHER_KEY "" CACHE STRING "Key text that deciphers the dictation configuration")
set(NORVA_AGREEMENT_HOST "h5.norva-desk.invalid" CACHE STRING "Host of the agreement pages (HTTPS)")
set(NORVA_BUILD_NUMBER "681" CACHE STRING "Build number sent as versioncode")
set(NORVA_VERSION_TEXT "6.8.1+681" CACHE STRING "Product version text")
