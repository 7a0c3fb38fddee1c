# Each mode with each sample width and channel count, over samples that run, step and swing between the extremes.
for mode in 0 1 2; do
  for type in 0 1; do
    for channels in 0 2 3; do
      printf "\\x0$mode\\x03\\x04\\x00\\x5f\\x00\\x0$type\\x0$channels\\x0b\\x12\\x10\\x00%b" \
        '\0\0\0\0\0\0\xff\xff\xff\x0f\x01\x02\x03\x80\x7f' >"mode$mode-type$type-channels$channels"
    done
  done
done
