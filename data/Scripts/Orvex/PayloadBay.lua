-- The whole payload-bay job on Scenarios/Orvex/PayloadBay.scn: open the bay and release the payload
-- (PayloadBayOpen.lua), then berth and latch it again (PayloadBayBerth.lua). Each part is run as a
-- function of this script, so that its waits may yield.
assert(loadfile("Scripts/Orvex/PayloadBayOpen.lua"))()
assert(loadfile("Scripts/Orvex/PayloadBayBerth.lua"))()
