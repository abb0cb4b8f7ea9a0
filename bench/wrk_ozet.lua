-- wrk's summary as one line that scripts/bench reads (bench/hesap.py wrk).
done = function(summary, latency, requests)
  io.write(string.format("WRK istek=%d sure_us=%d ort_us=%.1f p99_us=%d hata=%d\n",
    summary.requests, summary.duration, latency.mean, latency:percentile(99),
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
